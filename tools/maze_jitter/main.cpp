// Traces every week's solution with a shaky finger and counts the mazes solved and the wrong
// exits entered by accident, with the exact pointer rule and with the finger tolerance.
//
//   brivo-maze-jitter RESOURCES [--tolerance T]... [--seed N] [--verbose] [--week N]
//
// RESOURCES is a folder with WeekPacks/NN/Path/path_NN.xml (BUILD/content/resources). The
// finger touches three points per cell along the solution, each landing off its aim by a
// random amount up to the jitter, in any direction (fixed seeds: every run prints the same).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "content/record_xml.h"
#include "core/setup_record.h"
#include "games/maze/maze_model.h"
#include "games/maze/path_game_setup.h"
#include "engine/log.h"

namespace {
using namespace brivo;

// Weeks are numbered from 1 to this value. One without a usable record is reported and left out of
// the table, so fewer mazes than this may be counted.
constexpr int kWeeks = 52;
constexpr int kTouchesPerCell = 3;

// Empty when the file cannot be opened. Otherwise the whole text is read in one go and the
// parser's answer is passed on.
std::optional<PathGameSetup> ReadRecord(const std::string& root, int week) {
  const std::string nn = PadWeek(week);
  std::ifstream in(root + "/WeekPacks/" + nn + "/Path/path_" + nn + ".xml", std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return record::FromXml<PathGameSetup>(text.str());
}

// Shortest walkable way from the start to the correct exit, around the wrong exits.
std::vector<PathNode> Solution(const MazeModel& maze, const PathGameSetup& s) {
  // Breadth-first search. prev serves both as the visited set and as the way back: each cell maps
  // to the cell it was reached from. Every step costs the same, so the first time a cell is
  // reached is along a shortest way. The start maps to (-1, -1), which later ends the walk back.
  std::map<std::pair<int, int>, std::pair<int, int>> prev;
  std::deque<PathNode> queue{s.PathStart};
  prev[{s.PathStart.X, s.PathStart.Y}] = {-1, -1};
  // Only the first entry of PathEnd is the goal, so a record needs at least one exit.
  const PathNode goal = s.PathEnd.at(0);
  while (!queue.empty()) {
    const PathNode c = queue.front();
    queue.pop_front();
    if (c == goal) break;
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      const PathNode n(c.X + dx, c.Y + dy);
      if (!maze.IsWalkable(n.X, n.Y) || prev.count({n.X, n.Y})) continue;
      // Leaving wrong exits out of the search means a finger that hits its aim exactly is not sent
      // through one.
      if (maze.GetNodeType(n) == NodeType::FINAL_INCORRECT) continue;
      prev[{n.X, n.Y}] = {c.X, c.Y};
      queue.push_back(n);
    }
  }
  std::vector<PathNode> path;
  // A goal that was never reached gives an empty path, which main reports as an unreachable exit.
  if (!prev.count({goal.X, goal.Y})) return path;
  // Walks back from the goal and inserts each cell in front, which turns the order round. From (0,
  // 0) to (2, 0) it inserts (2, 0), (1, 0), (0, 0) and returns them start first.
  for (std::pair<int, int> c{goal.X, goal.Y}; c.first >= 0; c = prev[c]) path.insert(path.begin(), PathNode(c.first, c.second));
  return path;
}

// Tally for one table row. Traces that reached neither kind of exit count in mazes alone.
struct Outcome {
  int solved = 0;
  int wrong_exits = 0;
  int mazes = 0;
};

// One trace: the exit the path reached first, if any.
std::optional<NodeType> Trace(MazeModel& maze, const std::vector<PathNode>& solution, float jitter, uint32_t seed,
                              bool show) {
  // The generator is made afresh from the seed, so two traces of one solution with equal seed and
  // jitter get the same touches.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  maze.ClearPath();
  maze.ForgetLastCell();
  for (size_t i = 0; i < solution.size(); i++) {
    const PathNode& a = solution[i];
    // The last cell has no successor and aims at itself, so all its touches land around the exit.
    const PathNode& b = i + 1 < solution.size() ? solution[i + 1] : a;
    for (int k = 0; k < kTouchesPerCell; k++) {
      // t takes the values 0, 1/3 and 2/3. The point at 1 is the next cell's own first touch.
      const float t = static_cast<float>(k) / kTouchesPerCell;
      // Uniform over the disc of the jitter's radius.
      const float r = jitter * std::sqrt(unit(rng)), angle = 6.2831853f * unit(rng);
      // u and v are in cells, not design units. Going from column 2 to 3 at t = 1/3, u is 2.33
      // plus the offset. The square root in r is needed because a disc's area grows with the
      // square of its radius: a draw of 0.25 gives half the jitter, and without the root touches
      // would crowd the centre.
      const float u = static_cast<float>(a.X) + (static_cast<float>(b.X - a.X)) * t + r * std::cos(angle);
      const float v = static_cast<float>(a.Y) + (static_cast<float>(b.Y - a.Y)) * t + r * std::sin(angle);
      // Rows are subtracted because a growing Y in the grid means a falling y in design space.
      const Vec2 design{MazeModel::GRID_START_X + MazeModel::GRID_OFFSET * u, MazeModel::GRID_START_Y - MazeModel::GRID_OFFSET * v};
      const MazeModel::Change change = maze.Touch(design);
      if (show) {
        const auto& head = maze.Head();
        std::printf("    aim (%d, %d) + %.2f: touch (%.2f, %.2f) -> head (%d, %d), %zu cells\n", a.X, a.Y,
                    static_cast<double>(t), static_cast<double>(u), static_cast<double>(v), head ? head->X : -1,
                    head ? head->Y : -1, maze.Path().size());
      }
      // The first exit decides the trace, and the touches after it are not made.
      if (change.exit) return change.exit;
    }
  }
  return std::nullopt;
}

struct Options {
  std::string root;
  std::vector<float> tolerances;
  bool verbose = false;
  uint32_t seed_base = 0;
  int show_week = 0;  // every touch of this week's traces
};

Options ReadOptions(int argc, char** argv) {
  Options o;
  o.root = argv[1];
  for (int i = 2; i < argc; i++) {
    const std::string arg = argv[i];
    if (arg == "--tolerance" && i + 1 < argc) o.tolerances.push_back(std::strtof(argv[++i], nullptr));
    else if (arg == "--verbose") o.verbose = true;
    else if (arg == "--week" && i + 1 < argc) o.show_week = std::atoi(argv[++i]);
    else if (arg == "--seed" && i + 1 < argc) o.seed_base = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
  }
  if (o.tolerances.empty()) o.tolerances = {0.0f, MazeModel::DEFAULT_TOLERANCE};
  return o;
}

struct Week {
  int week;
  PathGameSetup setup;
  std::vector<PathNode> solution;
};

// Every week with a maze whose correct exit can be reached; the others are named on stderr.
std::vector<Week> ReadWeeks(const std::string& root) {
  std::vector<Week> weeks;
  for (int w = 1; w <= kWeeks; w++) {
    std::optional<PathGameSetup> s = ReadRecord(root, w);
    if (!s) {
      std::fprintf(stderr, "week %02d: no maze record under %s\n", w, root.c_str());
      continue;
    }
    MazeModel maze;
    maze.LoadLines(s->MazeLines);
    maze.SetEnds(s->PathStart, s->PathEnd);
    std::vector<PathNode> solution = Solution(maze, *s);
    if (solution.empty()) {
      std::fprintf(stderr, "week %02d: the correct exit cannot be reached\n", w);
      continue;
    }
    weeks.push_back({w, *s, solution});
  }
  return weeks;
}

// Every week traced once with this jitter and tolerance.
Outcome TraceAll(const std::vector<Week>& weeks, float jitter, float tolerance, const Options& opt) {
  Outcome o;
  for (size_t i = 0; i < weeks.size(); i++) {
    MazeModel maze;
    maze.tolerance = tolerance;
    maze.LoadLines(weeks[i].setup.MazeLines);
    maze.SetEnds(weeks[i].setup.PathStart, weeks[i].setup.PathEnd);
    const uint32_t seed = opt.seed_base + static_cast<uint32_t>(1000 * (i + 1)) + static_cast<uint32_t>(jitter * 10);
    const std::optional<NodeType> exit = Trace(maze, weeks[i].solution, jitter, seed, opt.show_week == weeks[i].week);
    o.mazes++;
    if (opt.verbose && exit != NodeType::FINAL_CORRECT) {
      const auto& head = maze.Head();
      std::printf("  week %s, jitter %.1f, tolerance %.2g: %s, path of %zu cells ends at (%d, %d)\n",
                  PadWeek(weeks[i].week).c_str(), static_cast<double>(jitter), static_cast<double>(tolerance),
                  exit ? "wrong exit" : "not finished", maze.Path().size(), head ? head->X : -1, head ? head->Y : -1);
    }
    if (exit == NodeType::FINAL_CORRECT) o.solved++;
    if (exit == NodeType::FINAL_INCORRECT) o.wrong_exits++;
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s RESOURCES [--tolerance T]... [--seed N] [--verbose] [--week N]\n", argv[0]);
    return 2;
  }
  const Options opt = ReadOptions(argc, argv);
  Log::SetStderr(false);
  const std::vector<Week> weeks = ReadWeeks(opt.root);
  if (weeks.empty()) return 1;

  std::printf("| jitter (cells) | tolerance (cells) | solved | wrong exits by accident |\n|---|---|---|---|\n");
  for (float jitter : {0.5f, 1.0f, 1.5f})
    for (float tolerance : opt.tolerances) {
      const Outcome o = TraceAll(weeks, jitter, tolerance, opt);
      std::printf("| %.1f | %.2g%s | %d / %d | %d |\n", static_cast<double>(jitter), static_cast<double>(tolerance),
                  tolerance <= 0 ? " (exact)" : "", o.solved, o.mazes, o.wrong_exits);
    }
  return 0;
}
