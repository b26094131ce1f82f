#include "games/maze/maze_model.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"

namespace brivo {

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Characters, not bytes: a maze row typed with an accented letter still has one column per
// letter.
size_t CharCount(const std::string& s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return !IsContinuationByte(c); }));
}

int Sign(int v) { return (v > 0) - (v < 0); }
size_t Col(int x) { return static_cast<size_t>(x); }
size_t Row(int y) { return static_cast<size_t>(y); }

// From the finger to the nearest point of a cell's square, in cells.
float DistanceToCell(Vec2 f, int x, int y) {
  const float dx = std::max(0.0f, std::fabs(f.x - static_cast<float>(x)) - 0.5f);
  const float dy = std::max(0.0f, std::fabs(f.y - static_cast<float>(y)) - 0.5f);
  return std::sqrt(dx * dx + dy * dy);
}

constexpr int kDirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
// A finger that turns corners within one frame: a run, the turn, the next run.
constexpr int kMaxLegs = 4;
// How far a fast finger is followed along a corridor in one frame.
constexpr int kMaxCorridorCells = 16;
constexpr float kEpsilon = 1e-4f;

}  // namespace

// ---- Grid -------------------------------------------------------------------------------

bool MazeModel::LoadLines(const std::vector<std::string>& lines) {
  for (int y = 0; y < GRID_HEIGHT; y++) {
    if (Row(y) >= lines.size()) return false;
    const std::string& line = lines[Row(y)];
    Log::Info("Line: ", y, "   length:", CharCount(line), ":", line);
    for (int x = 0; x < GRID_WIDTH; x++) walkable[Col(x)][Row(y)] = false;
    int x = 0;
    for (char c : line) {
      if (IsContinuationByte(c)) continue;
      if (x >= GRID_WIDTH) break;
      walkable[Col(x)][Row(y)] = c != ' ';
      x++;
    }
  }
  for (int y = 0; y < GRID_HEIGHT; y++) {
    std::string row(GRID_WIDTH, '.');
    for (int x = 0; x < GRID_WIDTH; x++)
      if (walkable[Col(x)][Row(y)]) row[Col(x)] = '#';
    Log::Info(row);
  }
  return true;
}

void MazeModel::SetEnds(const PathNode& start, const std::vector<PathNode>& exits) {
  start_ = start;
  exits_ = exits;
}

int MazeModel::CountValidExitPaths(int x, int y) const {
  return IsWalkable(x - 1, y) + IsWalkable(x + 1, y) + IsWalkable(x, y - 1) + IsWalkable(x, y + 1);
}

std::vector<PathNode> MazeModel::RightWay() const {
  if (exits_.empty() || !IsWalkable(start_.X, start_.Y) || !IsWalkable(exits_[0].X, exits_[0].Y)) return {};
  Grid<int> from;  // index of the previous cell + 1; 0 unvisited
  for (auto& column : from) column.fill(0);
  std::vector<PathNode> queue{start_};
  from[static_cast<size_t>(start_.X)][static_cast<size_t>(start_.Y)] = -1;
  const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
  for (size_t head = 0; head < queue.size(); head++) {
    const PathNode cell = queue[head];
    if (cell.Equals(&exits_[0])) {
      std::vector<PathNode> way;
      for (int i = static_cast<int>(head); i >= 0;) {
        way.push_back(queue[static_cast<size_t>(i)]);
        const int f = from[static_cast<size_t>(queue[static_cast<size_t>(i)].X)][static_cast<size_t>(queue[static_cast<size_t>(i)].Y)];
        i = f > 0 ? f - 1 : -1;
      }
      std::reverse(way.begin(), way.end());
      return way;
    }
    // An exit other than the right one ends a run: the way never goes through one.
    if (head > 0 && IsExit(cell.X, cell.Y)) continue;
    for (int d = 0; d < 4; d++) {
      const int x = cell.X + dx[d], y = cell.Y + dy[d];
      if (!IsWalkable(x, y) || from[static_cast<size_t>(x)][static_cast<size_t>(y)] != 0) continue;
      from[static_cast<size_t>(x)][static_cast<size_t>(y)] = static_cast<int>(head) + 1;
      queue.emplace_back(x, y);
    }
  }
  return {};
}

NodeType MazeModel::GetNodeType(const PathNode& node) const {
  for (size_t i = 0; i < exits_.size(); i++)
    if (node.Equals(&exits_[i])) return i == 0 ? NodeType::FINAL_CORRECT : NodeType::FINAL_INCORRECT;
  return NodeType::NORMAL;
}

bool MazeModel::IsExit(int x, int y) const { return GetNodeType(PathNode(x, y)) != NodeType::NORMAL; }

std::optional<PathNode> MazeModel::CellAt(Vec2 pos, const Grid<bool>& maze, bool exact_cell) {
  if (!(pos.x > 216.5f && pos.x < 1704.5f && pos.y > 68.5f && pos.y < 692.5f)) {
    Log::Info("meh......");
    return std::nullopt;
  }
  const int ix = static_cast<int>(pos.x - 216.0f);
  const int iy = static_cast<int>(pos.y - 692.0f);
  // x from 1704 to 1704.5 lies over the last column's right edge: it is that column.
  const int column = std::min(ix / 48, GRID_WIDTH - 1);
  const int row = std::min(iy / -48, GRID_HEIGHT - 1);
  if (exact_cell) return PathNode(column, row);
  if (maze[Col(column)][Row(row)]) return PathNode(column, row);

  Log::Info("Invalid position, checking neighbours...");
  // The left half of a cell leads to the column on the left, the upper half to the row
  // above; the caller uses the diagonal neighbour only when it is walkable.
  const int from_left = ix - column * 48;
  const int from_top = -iy - row * 48;
  const int nx = std::clamp(column + (from_left <= 24 ? -1 : 1), 0, GRID_WIDTH - 1);
  const int ny = std::clamp(row + (from_top < 24 ? -1 : 1), 0, GRID_HEIGHT - 1);
  Log::Info("Neighbour X:", nx, "  Y:", ny);
  return PathNode(nx, ny);
}

Vec2 MazeModel::CellSpace(Vec2 pos) {
  return {(pos.x - GRID_START_X) / GRID_OFFSET, (GRID_START_Y - pos.y) / GRID_OFFSET};
}

// ---- Path -------------------------------------------------------------------------------

int MazeModel::BackTracking(int n, const PathNode& node) const {
  const int length = static_cast<int>(path_.size());
  const int m = std::min(n, length - 1);
  // Oldest to newest of the last m entries; entry 0 is never looked at, so 0 is "not found".
  for (int k = m; k >= 1; k--) {
    const int i = length - k;
    if (path_[static_cast<size_t>(i)].Equals(&node)) return i;
  }
  return 0;
}

void MazeModel::ClearPath() {
  path_.clear();
  for (auto& column : on_path_) column.fill(false);
  head_.reset();
}

bool MazeModel::Enter(const PathNode& cell) {
  if (cell.Equals(&last_clicked_)) return false;
  last_clicked_ = cell;
  return true;
}

MazeModel::Change MazeModel::Touch(Vec2 pos) {
  Change change;
  std::optional<PathNode> cell;
  const Vec2 finger = CellSpace(pos);
  if (tolerance <= 0) {
    cell = CellAt(pos, walkable, false);
  } else {
    // Near the grid's edge a finger may land just outside it.
    const float t = tolerance;
    if (finger.x > -0.5f - t && finger.x < GRID_WIDTH - 0.5f + t && finger.y > -0.5f - t &&
        finger.y < GRID_HEIGHT - 0.5f + t) {
      // Clamped as floats: a large tolerance lets any point through.
      const float cx = std::clamp(std::floor(finger.x + 0.5f), 0.0f, static_cast<float>(GRID_WIDTH - 1));
      const float cy = std::clamp(std::floor(finger.y + 0.5f), 0.0f, static_cast<float>(GRID_HEIGHT - 1));
      cell = PathNode(static_cast<int>(cx), static_cast<int>(cy));
    } else {
      Log::Info("meh......");
    }
  }
  if (!cell) {
    Log::Info("NULL");
    return change;
  }
  Log::Info("X:", cell->X, "  Y:", cell->Y);
  if (!Enter(*cell)) return change;
  if (tolerance <= 0)
    ExactStep(*cell, change);
  else
    FingerStep(finger, *cell, change);
  return change;
}

void MazeModel::Begin(Change& change) {
  path_.push_back(start_);
  if (ValidCoordinate(start_.X, start_.Y)) on_path_[Col(start_.X)][Row(start_.Y)] = true;
  head_ = start_;
  change.began = true;
  change.added.push_back(start_);
}

bool MazeModel::AddNode(int x, int y, Change& change) {
  if (IsWalkable(x, y) && !on_path_[Col(x)][Row(y)]) {
    Log::Info("Adding X:", x, "  Y:", y, "  count:", path_.size() + 1);
    const PathNode node(x, y);
    path_.push_back(node);
    on_path_[Col(x)][Row(y)] = true;
    head_ = node;
    change.added.push_back(node);
    const NodeType type = GetNodeType(node);
    if (type == NodeType::FINAL_CORRECT || type == NodeType::FINAL_INCORRECT) change.exit = type;
    return true;
  }
  Log::Info("Wall hit at  X:", x, "  Y:", y);
  return false;
}

void MazeModel::TakeBack(int g, Change& change) {
  const size_t keep = static_cast<size_t>(g) + 1;
  Log::Info("backtrack:", g);
  Log::Info("remove_count:", path_.size() - keep);
  Log::Info("current_path_positions:", path_.size());
  Log::Info("current_path_nodes:", path_.size());
  for (size_t i = keep; i < path_.size(); i++) {
    on_path_[Col(path_[i].X)][Row(path_[i].Y)] = false;
    change.removed.push_back(path_[i]);
  }
  path_.resize(keep);
  head_ = path_.back();
}

void MazeModel::Run(const PathNode& target, Change& change) {
  const PathNode head = *head_;
  const int dx = Sign(target.X - head.X), dy = Sign(target.Y - head.Y);
  int x = head.X, y = head.Y;
  // The run ends at the first exit it adds: only that exit is judged.
  while (x != target.X || y != target.Y) {
    x += dx;
    y += dy;
    if (!AddNode(x, y, change) || change.exit) break;
  }
}

// The rule for an exact pointer: the cell under it, in line with the head.
void MazeModel::ExactStep(const PathNode& cell, Change& change) {
  if (path_.empty()) {
    if (cell.Equals(&start_)) Begin(change);
  } else if (head_ && !cell.Equals(&*head_)) {
    if (!IsWalkable(cell.X, cell.Y)) return;
    const int g = BackTracking(5, cell);
    if (g > 0) {
      TakeBack(g, change);
    } else {
      if (!cell.Aligned(&*head_)) return;
      Run(cell, change);
    }
  }
  change.redraw = true;
}

// ---- A finger that lands near the cell it means ------------------------------------------

// Taking back wants the finger on the inner part of the cell, so a wobble over the border
// behind the head does not shorten the path.
float MazeModel::Clearance() const { return 0.25f * std::min(tolerance, 1.0f); }

bool MazeModel::Free(int x, int y, size_t keep) const {
  if (!IsWalkable(x, y)) return false;
  if (!on_path_[Col(x)][Row(y)]) return true;
  for (size_t i = keep; i < path_.size(); i++)
    if (path_[i].X == x && path_[i].Y == y) return true;
  return false;
}

MazeModel::Candidate MazeModel::BestInLine(size_t anchor, Vec2 finger, bool turn) const {
  const PathNode a = path_[anchor];
  Candidate best{a, std::nullopt, DistanceToCell(finger, a.X, a.Y), 0, 0};
  // Nearest to the finger; then the line the finger is nearer to; then the shorter run.
  auto consider = [&best](const Candidate& c) {
    const bool better = c.distance < best.distance - kEpsilon ||
                        (std::fabs(c.distance - best.distance) <= kEpsilon && best.steps > 0 &&
                         (c.line_distance < best.line_distance - kEpsilon ||
                          (std::fabs(c.line_distance - best.line_distance) <= kEpsilon && c.steps < best.steps)));
    if (better) best = c;
  };
  const size_t keep = anchor + 1;
  for (const auto& d : kDirs) {
    // The row or the column the run follows.
    const float line = d[0] != 0 ? std::fabs(finger.y - static_cast<float>(a.Y)) : std::fabs(finger.x - static_cast<float>(a.X));
    int x = a.X + d[0], y = a.Y + d[1];
    for (int steps = 1; Free(x, y, keep); steps++, x += d[0], y += d[1]) {
      if (!turn) consider({PathNode(x, y), std::nullopt, DistanceToCell(finger, x, y), line, steps});
      if (IsExit(x, y)) break;  // a run ends at an exit
      if (!turn) continue;
      // Round the corner at (x, y): the perpendicular runs from it.
      for (int side = -1; side <= 1; side += 2) {
        const int tx = d[1] * side, ty = d[0] * side;
        const float turned = tx != 0 ? std::fabs(finger.y - static_cast<float>(y)) : std::fabs(finger.x - static_cast<float>(x));
        int cx = x + tx, cy = y + ty;
        for (int more = 1; Free(cx, cy, keep); more++, cx += tx, cy += ty) {
          consider({PathNode(cx, cy), PathNode(x, y), DistanceToCell(finger, cx, cy), turned, steps + more});
          if (IsExit(cx, cy)) break;
        }
      }
    }
  }
  return best;
}

// The nearest cell in line with the head, when the finger is within the tolerance of it.
bool MazeModel::StraightLeg(Vec2 finger, Change& change) {
  const Candidate best = BestInLine(path_.size() - 1, finger, false);
  if (best.steps == 0 || best.distance > tolerance) return false;
  Run(best.cell, change);
  return true;
}

// The finger is out of reach of the head and of every cell in line with it: either it is
// past a bend of the corridor (turn the corner), or the path went a cell or two into a side
// corridor the finger only brushed and the finger has moved on (take the path back to where
// it left the way the finger follows, and go on from there). The nearer wins.
bool MazeModel::TurnOrLeave(Vec2 finger, bool may_leave, Change& change) {
  const PathNode head = *head_;
  if (DistanceToCell(finger, head.X, head.Y) <= tolerance) return false;  // near the head
  const Candidate turn = BestInLine(path_.size() - 1, finger, true);
  const bool can_turn = turn.steps > 0 && turn.distance <= tolerance;
  std::optional<Candidate> leave;
  size_t anchor = 0;
  const size_t length = path_.size();
  const size_t window = may_leave ? std::min<size_t>(4, length >= 2 ? length - 2 : 0) : 0;
  for (size_t k = 1; k <= window; k++) {
    const Candidate c = BestInLine(length - 1 - k, finger, false);
    if (c.steps == 0 || c.distance > tolerance || OnPath(c.cell.X, c.cell.Y)) continue;
    if (!leave || c.distance < leave->distance - kEpsilon) {
      leave = c;
      anchor = length - 1 - k;
    }
  }
  if (can_turn && (!leave || turn.distance <= leave->distance + kEpsilon)) {
    Run(*turn.corner, change);
    if (!change.exit) Run(turn.cell, change);
    return true;
  }
  if (!leave) return false;
  TakeBack(static_cast<int>(anchor), change);
  Run(leave->cell, change);
  return true;
}

// A fast finger, far along a corridor that turns: follow the corridor while it has one way
// on, up to the cell under the finger.
bool MazeModel::CorridorLeg(Vec2 finger, Change& change) {
  const PathNode head = *head_;
  std::vector<PathNode> walk;
  PathNode cur = head;
  Grid<bool> seen{};
  seen[Col(cur.X)][Row(cur.Y)] = true;
  for (int n = 0; n < kMaxCorridorCells; n++) {
    std::optional<PathNode> next;
    int ways = 0;
    for (const auto& d : kDirs) {
      const int x = cur.X + d[0], y = cur.Y + d[1];
      if (IsWalkable(x, y) && !on_path_[Col(x)][Row(y)] && !seen[Col(x)][Row(y)]) {
        ways++;
        next = PathNode(x, y);
      }
    }
    if (ways != 1) break;
    cur = *next;
    seen[Col(cur.X)][Row(cur.Y)] = true;
    walk.push_back(cur);
    if (IsExit(cur.X, cur.Y)) break;
  }
  // Only onto the cell under the finger: around a bend, a cell near the finger may be far
  // along the corridor from where the finger came.
  size_t best = walk.size();
  for (size_t i = 0; i < walk.size() && best == walk.size(); i++)
    if (DistanceToCell(finger, walk[i].X, walk[i].Y) <= kEpsilon) best = i;
  if (best == walk.size()) return false;
  for (size_t i = 0; i <= best; i++)
    if (!AddNode(walk[i].X, walk[i].Y, change) || change.exit) break;
  return true;
}

// With a tolerance: the start within reach begins the path; a finger clearly on one of the
// cells before the head takes it back; otherwise the path grows toward the finger in legs
// (the nearest cell in line with the head, a corner the finger is past, a corridor a fast
// finger ran along) until the head is the nearest cell the path can reach.
void MazeModel::FingerStep(Vec2 finger, const PathNode& cell, Change& change) {
  if (path_.empty()) {
    // A path still begins only on the start cell, reached within the tolerance.
    if (DistanceToCell(finger, start_.X, start_.Y) <= tolerance) {
      Begin(change);
      change.redraw = true;
    }
    return;
  }
  if (!head_) return;
  const int g = cell.Equals(&*head_) ? 0 : BackTracking(5, cell);
  const float clear = 0.5f - Clearance();
  if (g > 0 && std::fabs(finger.x - static_cast<float>(cell.X)) <= clear &&
      std::fabs(finger.y - static_cast<float>(cell.Y)) <= clear) {
    TakeBack(g, change);
    change.redraw = true;
    return;
  }
  bool moved = false;
  for (int leg = 0; leg < kMaxLegs && !change.exit; leg++) {
    if (!StraightLeg(finger, change) && !TurnOrLeave(finger, !moved, change) && !CorridorLeg(finger, change)) break;
    moved = true;
  }
  if (!moved && g == 0 && IsWalkable(cell.X, cell.Y) && !OnPath(cell.X, cell.Y) && cell.Aligned(&*head_)) {
    // In line but out of reach: the run stops at what is in the way, as it always did.
    Run(cell, change);
    moved = !change.added.empty();
  }
  change.redraw = true;
}

}  // namespace brivo
