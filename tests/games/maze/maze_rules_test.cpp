// The maze's rules without a scene: a finger's touches on small grids and the cells the
// path then holds.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "games/maze/maze_model.h"

namespace brivo {
namespace {

using Cells = std::vector<std::pair<int, int>>;

// Rows by number (the others are walls); "." is a wall inside a row.
MazeModel Grid(const std::map<int, std::string>& rows, PathNode start, std::vector<PathNode> exits, float tolerance) {
  std::vector<std::string> lines(13, std::string(31, ' '));
  for (auto& [y, text] : rows) {
    lines[static_cast<size_t>(y)] = text;
    for (char& c : lines[static_cast<size_t>(y)])
      if (c == '.') c = ' ';
  }
  MazeModel m;
  m.tolerance = tolerance;
  m.LoadLines(lines);
  m.SetEnds(start, exits);
  return m;
}

// A touch in cell units: cell (X, Y) is centred on (X, Y).
MazeModel::Change TouchAt(MazeModel& m, float u, float v) {
  return m.Touch({MazeModel::GRID_START_X + MazeModel::GRID_OFFSET * u, MazeModel::GRID_START_Y - MazeModel::GRID_OFFSET * v});
}

Cells PathOf(const MazeModel& m) {
  Cells out;
  for (const PathNode& n : m.Path()) out.emplace_back(n.X, n.Y);
  return out;
}

Cells Row5(int from, int to) {
  Cells out;
  for (int x = from; x <= to; x++) out.emplace_back(x, 5);
  return out;
}
Cells operator+(Cells a, const Cells& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<PathNode> kFarExits = {{30, 12}, {30, 0}, {29, 0}, {28, 0}};

using Rows = std::map<int, std::string>;
// Row 5 is a corridor from column 0 to 9 unless a case says otherwise.
const Rows kCorridor = {{5, "##########"}};
// Row 5 to column 5, down column 5 to row 9.
const Rows kBend = {{5, "######"}, {6, ".....#"}, {7, ".....#"}, {8, ".....#"}, {9, ".....#"}};
// A one-cell side corridor down from (4, 5), two cells long.
const Rows kSide = {{5, "##########"}, {6, "....#"}, {7, "....#"}};
// Row 5, down column 5 to row 8, along row 8 to column 10.
const Rows kZigzag = {{5, "######"}, {6, ".....#"}, {7, ".....#"}, {8, ".....######"}};
// The same with a fork up from (3, 5).
const Rows kZigzagFork = [] {
  Rows rows = kZigzag;
  rows[4] = "...#";
  return rows;
}();
// A side corridor up from (4, 5) that bends to run beside the main one.
const Rows kHook = {{3, "....###"}, {4, "....#"}, {5, "##########"}};
// The corridor with a wall at column 7.
const Rows kWalled = [] {
  Rows rows = kCorridor;
  rows[5][7] = ' ';
  return rows;
}();

struct FingerCase {
  const char* name;
  Rows rows;
  std::vector<PathNode> exits;
  float tolerance;
  std::vector<std::pair<float, float>> touches;
  Cells path;
  std::optional<NodeType> exit = std::nullopt;
};

std::vector<FingerCase> FingerCases() {
  return {
      {"begins on the start reached within the tolerance", kCorridor, kFarExits, 1, {{1.2f, 5.9f}}, Row5(0, 0)},
      {"a touch two cells from the start begins nothing", kCorridor, kFarExits, 1, {{2.0f, 5.0f}}, {}},
      {"near-miss beside a wall follows the corridor", kCorridor, kFarExits, 1, {{0, 5}, {4.2f, 5.8f}}, Row5(0, 4)},
      {"the exact rule takes the wall's diagonal neighbour instead", kCorridor, kFarExits, 0, {{0, 5}, {4.2f, 5.8f}},
       Row5(0, 5)},
      {"the exact rule ignores a touch out of line", kBend, kFarExits, 0, {{0, 5}, {3, 5}, {5.3f, 7.2f}}, Row5(0, 3)},
      {"a finger just past the corner turns it", kBend, kFarExits, 1, {{0, 5}, {3, 5}, {5.4f, 5.9f}},
       Row5(0, 5) + Cells{{5, 6}}},
      {"a finger well past the corner turns it", kBend, kFarExits, 1, {{0, 5}, {3, 5}, {5.3f, 7.2f}},
       Row5(0, 5) + Cells{{5, 6}, {5, 7}}},
      {"a wobble into a side corridor is left when the finger moves on", kSide, kFarExits, 1,
       {{0, 5}, {3, 5}, {4.1f, 5.8f}, {6.0f, 5.2f}}, Row5(0, 6)},
      {"a side corridor that bends beside the way is left, not followed", kHook, kFarExits, 1,
       {{0, 5}, {3, 5}, {4.1f, 4.2f}, {6.3f, 4.4f}}, Row5(0, 6)},
      {"a finger clearly in the side corridor follows it", kSide, kFarExits, 1, {{0, 5}, {3, 5}, {4.0f, 6.9f}},
       Row5(0, 4) + Cells{{4, 6}, {4, 7}}},
      {"a wobble behind the head keeps the path", kCorridor, kFarExits, 1, {{0, 5}, {5, 5}, {4.4f, 5.0f}}, Row5(0, 5)},
      {"a finger clearly on the cell before the head takes it back", kCorridor, kFarExits, 1,
       {{0, 5}, {5, 5}, {4.1f, 5.1f}}, Row5(0, 4)},
      {"take-back reaches four cells behind the head", kCorridor, kFarExits, 1, {{0, 5}, {7, 5}, {3.0f, 5.0f}},
       Row5(0, 3)},
      {"a fast finger follows a corridor round two corners", kZigzag, kFarExits, 1, {{0, 5}, {1, 5}, {9.0f, 8.0f}},
       Row5(0, 5) + Cells{{5, 6}, {5, 7}, {5, 8}, {6, 8}, {7, 8}, {8, 8}, {9, 8}}},
      {"a fast finger is not followed past a fork", kZigzagFork, kFarExits, 1, {{0, 5}, {1, 5}, {9.0f, 8.0f}},
       Row5(0, 1)},
      {"a run still stops at a wall", kWalled, kFarExits, 1, {{0, 5}, {9.0f, 5.0f}}, Row5(0, 6)},
      {"a near-miss beside a wrong exit does not enter it", {{4, ".....#"}, {5, "##########"}},
       {{30, 12}, {5, 4}}, 1, {{0, 5}, {5.2f, 4.6f}}, Row5(0, 5)},
      {"a finger on a wrong exit ends the run there", {{4, ".....#"}, {5, "##########"}}, {{30, 12}, {5, 4}}, 1,
       {{0, 5}, {5.2f, 4.6f}, {5.1f, 4.1f}}, Row5(0, 5) + Cells{{5, 4}}, NodeType::FINAL_INCORRECT},
      {"a run through two exits stops at the first", kCorridor, {{8, 5}, {4, 5}}, 1, {{0, 5}, {9.0f, 5.0f}},
       Row5(0, 4), NodeType::FINAL_INCORRECT},
  };
}

TEST(MazeRules, FingerTouchesAndThePathTheyLeave) {
  for (const FingerCase& c : FingerCases()) {
    SCOPED_TRACE(c.name);
    MazeModel m = Grid(c.rows, PathNode(0, 5), c.exits, c.tolerance);
    std::optional<NodeType> exit;
    for (auto [u, v] : c.touches) {
      MazeModel::Change change = TouchAt(m, u, v);
      if (change.exit) {
        EXPECT_FALSE(exit) << "a second exit judged";
        exit = change.exit;
      }
    }
    EXPECT_EQ(PathOf(m), c.path);
    EXPECT_EQ(exit, c.exit);
  }
}

// What a change reports is what the screen draws: the path after it is the path before,
// less what was taken back, plus what was added.
TEST(MazeRules, ChangesAccountForEveryCell) {
  MazeModel m = Grid({{5, "##########"}, {6, "....#"}, {7, "....#"}}, PathNode(0, 5), kFarExits, 1);
  Cells shown;
  for (auto [u, v] : std::vector<std::pair<float, float>>{{0, 5}, {3, 5}, {4.1f, 5.8f}, {6.0f, 5.2f}, {2.1f, 5.0f}, {8, 5}}) {
    MazeModel::Change change = TouchAt(m, u, v);
    for (auto it = change.removed.rbegin(); it != change.removed.rend(); ++it) {
      ASSERT_FALSE(shown.empty());
      EXPECT_EQ(shown.back(), std::make_pair(it->X, it->Y));
      shown.pop_back();
    }
    for (const PathNode& n : change.added) shown.emplace_back(n.X, n.Y);
    EXPECT_EQ(shown, PathOf(m));
    for (auto [x, y] : shown) EXPECT_TRUE(m.OnPath(x, y));
  }
  EXPECT_EQ(PathOf(m), Row5(0, 8));
}

}  // namespace
}  // namespace brivo
