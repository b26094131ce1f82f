#pragma once
// The maze's rules without a scene: which cells can be walked, the path a finger traces
// through them, and which exit a run reaches. The maze screen draws what this holds and
// turns a change into circles, sounds and judging.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "games/maze/path_game_setup.h"
#include "engine/math.h"

namespace brivo {

enum class NodeType : int32_t { NORMAL = 0, INITIAL = 1, FINAL_CORRECT = 2, FINAL_INCORRECT = 3 };

class MazeModel {
 public:
  static constexpr int GRID_WIDTH = 31;
  static constexpr int GRID_HEIGHT = 13;
  static constexpr float GRID_OFFSET = 48.0f;
  static constexpr float GRID_START_X = 240.5f;
  static constexpr float GRID_START_Y = 668.5f;
  // About a child's fingertip on a tablet; 0 takes exactly the cell under the pointer.
  static constexpr float DEFAULT_TOLERANCE = 1.0f;

  // Indexed [column][row], like every cell grid of the game.
  template <class T>
  using Grid = std::array<std::array<T, GRID_HEIGHT>, GRID_WIDTH>;

  // What one handled touch did to the path.
  struct Change {
    bool redraw = false;            // the line is rebuilt
    bool began = false;             // the path began on the start cell (added[0])
    std::vector<PathNode> removed;  // taken back, in path order
    std::vector<PathNode> added;    // appended, in path order
    std::optional<NodeType> exit;   // the exit the path reached; the run ends there
  };

  // How far, in cells, a touch may land outside the cell it is meant for.
  float tolerance = DEFAULT_TOLERANCE;
  Grid<bool> walkable{};

  // Rows of the record, top row first: a space is a wall, anything else walkable; a short
  // row leaves the rest walls. False when the record has fewer rows than the grid (the
  // rows before the missing one are set, the others keep their values).
  bool LoadLines(const std::vector<std::string>& lines);
  void SetEnds(const PathNode& start, const std::vector<PathNode>& exits);

  static bool ValidCoordinate(int x, int y) { return x >= 0 && x < GRID_WIDTH && y >= 0 && y < GRID_HEIGHT; }
  bool IsWalkable(int x, int y) const {
    return ValidCoordinate(x, y) && walkable[static_cast<size_t>(x)][static_cast<size_t>(y)];
  }
  int CountValidExitPaths(int x, int y) const;
  // The shortest walk from the start to the correct exit, both included, that passes no
  // other exit (a run ends on the first exit it adds); empty when there is none.
  std::vector<PathNode> RightWay() const;
  NodeType GetNodeType(const PathNode& node) const;

  // The cell under a design-space point, with the neighbour search over walls unless
  // exact_cell; none outside the grid.
  static std::optional<PathNode> CellAt(Vec2 pos, const Grid<bool>& maze, bool exact_cell);
  // A design-space point in cell units: cell (X, Y) is centred on (X, Y).
  static Vec2 CellSpace(Vec2 pos);

  const std::vector<PathNode>& Path() const { return path_; }
  const std::optional<PathNode>& Head() const { return head_; }
  bool OnPath(int x, int y) const {
    return ValidCoordinate(x, y) && on_path_[static_cast<size_t>(x)][static_cast<size_t>(y)];
  }
  int BackTracking(int n, const PathNode& node) const;
  void ClearPath();

  // A cell is handled once each time the pointer enters it: false for the same cell again.
  bool Enter(const PathNode& cell);
  void ForgetLastCell() { last_clicked_ = PathNode(0, 0); }

  // The held pointer at a design-space point, once per frame.
  Change Touch(Vec2 pos);
  // Appends one cell when it may be added; false (a wall hit) otherwise.
  bool AddNode(int x, int y, Change& change);

 private:
  struct Candidate {
    PathNode cell;
    std::optional<PathNode> corner;  // where the run turns, if it does
    float distance = 0;
    float line_distance = 0;  // finger to the line the run follows
    int steps = 0;
  };

  void ExactStep(const PathNode& cell, Change& change);
  void FingerStep(Vec2 finger, const PathNode& cell, Change& change);
  void Begin(Change& change);
  void TakeBack(int g, Change& change);
  void Run(const PathNode& target, Change& change);
  bool Free(int x, int y, size_t keep) const;
  bool IsExit(int x, int y) const;
  // The cell nearest the finger on straight runs from path entry `anchor` (with `turn`,
  // only runs that turn one corner), cells after the anchor counted as free; the anchor
  // itself when nothing is nearer.
  Candidate BestInLine(size_t anchor, Vec2 finger, bool turn) const;
  bool StraightLeg(Vec2 finger, Change& change);
  bool CorridorLeg(Vec2 finger, Change& change);
  bool TurnOrLeave(Vec2 finger, bool may_leave, Change& change);
  float Clearance() const;

  PathNode start_;
  std::vector<PathNode> exits_;
  std::vector<PathNode> path_;
  Grid<bool> on_path_{};
  std::optional<PathNode> head_;
  PathNode last_clicked_;
};

}  // namespace brivo
