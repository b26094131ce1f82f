/*
 * Checks one week's content and gathers every problem found into a ValidationReport instead of
 * stopping at the first. A folder and a pack are both read through WeekContent, so ValidateWeek
 * runs the same checks on either. It parses each of the four records in turn, and only a record
 * that reads has its fields and the assets it calls for checked. The maze gets a search of its
 * own: MazeExitMoves measures the distances and CheckMaze turns them into errors.
 */
#include "validation/week_validator.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/sprite_game.h"
#include "validation/reading_aids.h"
#include "games/maze/path_game_setup.h"
#include "games/pictures/shuffle_game_setup.h"
#include "games/quiz/memory_game_setup.h"
#include "engine/log.h"
#include "packs/pack_names.h"
#include "packs/week_pack.h"
#include "engine/picture_size.h"
#include "screens/game_selection_setup.h"

namespace brivo {
namespace fs = std::filesystem;

namespace {

// Indexes a folder once, when constructed, by asset name and kind; Bytes then reads the file from
// disk on each call. A folder that cannot be opened gives an empty index, so its records are
// reported as missing.
class FolderContent : public WeekContent {
 public:
  explicit FolderContent(const std::string& folder) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (!it->is_regular_file()) continue;
      std::string rel = fs::relative(it->path(), folder).generic_string();
      auto kind = KindFromFileName(rel);
      if (!kind) continue;
      std::string name = AssetNameOf(rel);
      auto key = std::make_pair(name, *kind);
      // The later file replaces the earlier one in the index, so a third file of the same name and
      // kind is reported against the second.
      if (files_.count(key)) dups_.push_back(std::string(KindName(*kind)) + " '" + name + "': " + files_[key] + " and " + rel);
      files_[key] = it->path().string();
    }
  }
  bool Has(const std::string& name, AssetKind kind) override { return files_.count({name, kind}) > 0; }
  std::optional<std::string> Bytes(const std::string& name, AssetKind kind) override {
    auto it = files_.find({name, kind});
    if (it == files_.end()) return std::nullopt;
    std::ifstream in(it->second, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::vector<std::string> Duplicates() override { return dups_; }

 private:
  std::map<std::pair<std::string, AssetKind>, std::string> files_;
  std::vector<std::string> dups_;
};

class PackContent : public WeekContent {
 public:
  // owned: the pack was opened for the check alone and is unloaded with it.
  PackContent(std::shared_ptr<WeekPack> p, bool owned) : pack_(std::move(p)), owned_(owned) {}
  // Only a pack opened by OpenWeekPackFile is unloaded here; one passed to WeekPackContent stays
  // loaded for its other users.
  ~PackContent() override {
    if (owned_) pack_->Unload();
  }
  bool Has(const std::string& name, AssetKind kind) override {
    auto names = pack_->Names(kind);
    return std::find(names.begin(), names.end(), name) != names.end();
  }
  std::optional<std::string> Bytes(const std::string& name, AssetKind kind) override {
    auto a = pack_->Find(name, kind);
    if (!a) return std::nullopt;
    return std::string(a->text());
  }

 private:
  std::shared_ptr<WeekPack> pack_;
  bool owned_;
};

// Returns the record, or nullopt after adding an error that tells a missing record from one that
// does not parse. Callers skip the checks that depend on the record when it is empty, so one bad
// record does not cause a string of follow-on errors.
template <class T>
std::optional<T> Parse(WeekContent& c, const std::string& name, ValidationReport& r) {
  auto text = c.Text(name);
  if (!text) {
    r.errors.push_back("record " + name + " is missing");
    return std::nullopt;
  }
  auto rec = record::FromXml<T>(*text);
  if (!rec) r.errors.push_back("record " + name + " does not read as " + T::kXmlName);
  return rec;
}

void Need(WeekContent& c, const std::string& name, AssetKind kind, const std::string& why, ValidationReport& r) {
  if (!c.Has(name, kind)) r.errors.push_back(std::string(KindName(kind)) + " '" + name + "' is missing (" + why + ")");
}

// A picture the game would refuse to decode shows as nothing: the same check, told early.
void NeedPicture(WeekContent& c, const std::string& name, const std::string& why, ValidationReport& r) {
  Need(c, name, AssetKind::Picture, why, r);
  // Need has already reported a missing picture, so this leaves without adding a second error for
  // it.
  std::optional<std::string> bytes = c.Has(name, AssetKind::Picture) ? c.Bytes(name, AssetKind::Picture) : std::nullopt;
  if (!bytes) return;
  if (std::optional<std::string> refused = PictureRefusal(*bytes))
    r.errors.push_back("picture '" + name + "' cannot be shown (" + why + "): " + *refused);
}

// The grid is 31 columns by 13 rows counted from 0, so (30, 12) is the last cell inside.
bool InGrid(const PathNode& n) { return n.X >= 0 && n.X < 31 && n.Y >= 0 && n.Y < 13; }

}  // namespace

std::unique_ptr<WeekContent> OpenWeekFolder(const std::string& folder) { return std::make_unique<FolderContent>(folder); }

std::unique_ptr<WeekContent> OpenWeekPackFile(const std::string& file, std::string* error) {
  auto p = WeekPack::Open(file, error);
  if (!p) return nullptr;
  return std::make_unique<PackContent>(std::move(p), true);
}

std::unique_ptr<WeekContent> WeekPackContent(std::shared_ptr<WeekPack> pack) {
  return std::make_unique<PackContent>(std::move(pack), false);
}

// Breadth-first search from the start, one step at a time in four directions. Cells leave the
// queue in order of distance, so the first time a cell is reached gives its fewest moves.
std::vector<int> MazeExitMoves(const PathGameSetup& maze, bool through_exits) {
  const std::vector<std::string>& lines = maze.MazeLines;
  // A space is a wall, and so is anything beyond a missing or short row, which lets a maze with
  // the wrong number of rows be searched without reading out of bounds.
  auto walkable = [&](int x, int y) {
    if (x < 0 || x >= 31 || y < 0 || y >= 13 || static_cast<size_t>(y) >= lines.size()) return false;
    const std::string& row = lines[static_cast<size_t>(y)];
    return static_cast<size_t>(x) < row.size() && row[static_cast<size_t>(x)] != ' ';
  };
  auto is_exit = [&](int x, int y) {
    for (const PathNode& e : maze.PathEnd)
      if (e.X == x && e.Y == y) return true;
    return false;
  };
  // Cell (x, y) is kept at y * 31 + x, so (2, 1) is entry 33. The -1 means both not yet visited
  // and, at the end, unreachable. A start on a wall leaves every entry at -1.
  std::vector<int> moves(31 * 13, -1);
  const int sx = maze.PathStart.X, sy = maze.PathStart.Y;
  if (walkable(sx, sy)) {
    std::deque<std::pair<int, int>> q{{sx, sy}};
    moves[static_cast<size_t>(sy * 31 + sx)] = 0;
    while (!q.empty()) {
      auto [x, y] = q.front();
      q.pop_front();
      // An exit has its distance by now but is not expanded, so nothing behind it is reached
      // through it. The start is exempt, or a start placed on an exit would end the search at
      // once.
      if (!through_exits && is_exit(x, y) && !(x == sx && y == sy)) continue;  // the run ends here
      const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
      for (auto& s : d) {
        int nx = x + s[0], ny = y + s[1];
        if (walkable(nx, ny) && moves[static_cast<size_t>(ny * 31 + nx)] < 0) {
          moves[static_cast<size_t>(ny * 31 + nx)] = moves[static_cast<size_t>(y * 31 + x)] + 1;
          q.emplace_back(nx, ny);
        }
      }
    }
  }
  std::vector<int> out;
  // One result per exit, in the order of PathEnd, since CheckMaze matches them by index. InGrid
  // runs first because the lookup would be out of range for an exit outside the grid.
  for (const PathNode& e : maze.PathEnd)
    out.push_back(InGrid(e) && !(e.X == sx && e.Y == sy) ? moves[static_cast<size_t>(e.Y * 31 + e.X)] : -1);
  return out;
}

void CheckMaze(const PathGameSetup& p, const std::string& name, ValidationReport& r) {
  auto cell = [](const PathNode& n) { return "(" + std::to_string(n.X) + ", " + std::to_string(n.Y) + ")"; };
  auto exit_name = [](size_t i) { return i == 0 ? std::string("the correct exit") : "wrong exit " + std::to_string(i); };
  bool in = InGrid(p.PathStart);
  for (auto& e : p.PathEnd) in = in && InGrid(e);
  // Stops here because distances and the messages built on them mean nothing for cells off the
  // grid.
  if (!in) {
    r.errors.push_back(name + " has its start or an exit outside the grid");
    return;
  }
  // Start and the four marked exits: entries past the fourth only count as wrong exits.
  std::vector<std::pair<std::string, PathNode>> points{{"the start", p.PathStart}};
  // Entry 0 is the correct exit and the others are wrong ones, which is how exit_name words the
  // messages.
  for (size_t i = 0; i < p.PathEnd.size() && i < 4; i++) points.emplace_back(exit_name(i), p.PathEnd[i]);
  for (size_t a = 0; a < points.size(); a++)
    for (size_t b = a + 1; b < points.size(); b++)
      if (points[a].second == points[b].second)
        r.errors.push_back(name + ": " + points[a].first + " and " + points[b].first + " are both at " +
                           cell(points[a].second) + "; the start and the exits must be five different cells");

  std::vector<int> moves = MazeExitMoves(p);
  // The second search walks through exits, which tells a blocked exit from a walled-off one. In a
  // corridor with a wrong exit 2 moves from the start and the correct one at 5, moves[0] is -1 but
  // free_moves[0] is 5, so the error blames the other exit.
  std::vector<int> free_moves = MazeExitMoves(p, true);
  for (size_t i = 0; i < moves.size(); i++) {
    if (moves[i] >= 0) continue;
    const std::string what = name + ": " + exit_name(i) + " at " + cell(p.PathEnd[i]);
    if (free_moves[i] >= 0)
      r.errors.push_back(what + " can only be reached through another exit, where every run ends");
    else
      r.errors.push_back(what + " cannot be reached from the start " + cell(p.PathStart));
  }
  // An unreachable exit, at -1, was reported above and is left out here. With the minimum at 4, a
  // correct exit 3 moves away is an error and one 4 moves away passes.
  if (!moves.empty() && moves[0] >= 0 && moves[0] < kMinCorrectExitMoves)
    r.errors.push_back(name + ": the correct exit is " + std::to_string(moves[0]) + " move(s) from the start; it " +
                       "should be at least " + std::to_string(kMinCorrectExitMoves));
}

ValidationReport ValidateWeek(int week, WeekContent& c,
                              const std::function<bool(const std::string&, AssetKind)>& builtin_has) {
  ValidationReport r;
  r.week = week;
  std::string nn = PadWeek(week);
  for (auto& d : c.Duplicates()) r.errors.push_back("two assets share a name: " + d);

  if (auto w = Parse<GameSelectionSetup>(c, "week_" + nn, r)) {
    if (w->Title.empty()) r.errors.push_back("week_" + nn + " has no Title");
    if (builtin_has && !builtin_has("GameSelection/" + w->Actor, AssetKind::Picture))
      r.errors.push_back("host picture GameSelection/" + w->Actor + " is not a built-in resource");
  }

  if (auto p = Parse<PathGameSetup>(c, "path_" + nn, r)) {
    if (p->MazeLines.size() != 13) r.errors.push_back("path_" + nn + " has " + std::to_string(p->MazeLines.size()) + " maze rows, not 13");
    if (p->PathEnd.size() < 4) r.errors.push_back("path_" + nn + " has fewer than 4 exits");
    if (p->ImagePositions.size() < 5 || p->ImageScales.size() < 5) r.errors.push_back("path_" + nn + " places fewer than 5 pictures");
    // Runs even when the row or exit counts above are wrong, so the author sees those errors and
    // the maze's own together.
    CheckMaze(*p, "path_" + nn, r);
    NeedPicture(c, "background", "maze background", r);
    for (int i = 1; i <= 5; i++) NeedPicture(c, "image_" + std::to_string(i), "maze picture", r);
    Need(c, "path_description_" + nn, AssetKind::Audio, "maze description", r);
  }

  if (auto m = Parse<MemoryGameSetup>(c, "memory_" + nn, r)) {
    if (m->Options.size() != 4) r.errors.push_back("memory_" + nn + " has " + std::to_string(m->Options.size()) + " options, not 4");
    if (m->CorrectOptionNumber < 1 || m->CorrectOptionNumber > 4)
      r.errors.push_back("memory_" + nn + ": CorrectOptionNumber " + std::to_string(m->CorrectOptionNumber) + " is not 1 to 4");
    for (const char* clip : {"pergunta", "loop", "certo", "errado1", "errado2", "errado3"})
      Need(c, clip, AssetKind::Video, "quiz clip", r);
  }

  if (auto s = Parse<ShuffleGameSetup>(c, "shuffle_" + nn, r)) {
    if (s->Options.size() != 12) r.errors.push_back("shuffle_" + nn + " has " + std::to_string(s->Options.size()) + " options, not 12");
    int correct = 0;
    for (auto& o : s->Options) {
      // Correct adds 1 for each option marked so; the total is judged after the loop, when every
      // option's picture has been checked as well.
      correct += o.Correct;
      NeedPicture(c, o.FileName, "picture game option", r);
    }
    if (correct != 4) r.errors.push_back("shuffle_" + nn + " has " + std::to_string(correct) + " correct options, not 4");
    Need(c, "shuffle_description_" + nn, AssetKind::Audio, "picture game description", r);
    if (builtin_has && !builtin_has("Shuffle/" + s->FinalAudio, AssetKind::Audio))
      r.errors.push_back("closing sound Shuffle/" + s->FinalAudio + " is not a built-in resource");
  }
  // Runs whether or not the records parsed, as captions and option pictures are looked up by name
  // alone.
  CheckReadingAids(week, c, r);
  return r;
}

// The shared_ptr is built from an empty owner and the address of pack, so it points at the pack
// without counting or deleting it. The caller must keep the pack alive during the call; the
// content holding the pointer is gone when it returns.
ValidationReport ValidateWeekPack(int week, WeekPack& pack) {
  // A view of a pack the caller keeps: not owned, not unloaded after the check.
  auto content = WeekPackContent(std::shared_ptr<WeekPack>(std::shared_ptr<WeekPack>(), &pack));
  return ValidateWeek(week, *content, nullptr);
}

}  // namespace brivo
