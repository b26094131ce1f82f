/*
 * Checks one week's content and collects what is wrong as text. A folder and a pack file are both
 * put behind WeekContent, so ValidateWeek runs the same checks on either. It reads the week's four
 * XML records in turn, tests their counts and ranges, and looks up the assets that go with them.
 * Findings gather in one ValidationReport instead of stopping the run, so a single pass can show
 * several problems.
 */
#include "week_validator.h"

#include "reading_aids.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/sprite_game.h"
#include "games/maze/path_game_setup.h"
#include "games/pictures/shuffle_game_setup.h"
#include "games/quiz/memory_game_setup.h"
#include "platform/log.h"
#include "platform/pack/pack_names.h"
#include "platform/pack/week_pack.h"
#include "screens/game_selection_setup.h"

namespace brivo {
namespace fs = std::filesystem;

namespace {

class FolderContent : public WeekContent {
 public:
  // Indexes the folder once, subfolders included; later lookups use only this map. Files whose
  // name gives no asset kind are ignored. A folder that cannot be opened sets ec and leaves the
  // map empty, so ValidateWeek then reports the records as missing.
  explicit FolderContent(const std::string& folder) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (!it->is_regular_file()) continue;
      std::string rel = fs::relative(it->path(), folder).generic_string();
      auto kind = KindFromFileName(rel);
      if (!kind) continue;
      std::string name = AssetNameOf(rel);
      // The kind is part of the key, so a picture and a sound may share a name without counting as
      // duplicates.
      auto key = std::make_pair(name, *kind);
      // Must run before the assignment below, while files_[key] still holds the earlier path. The
      // later file then replaces it, so Text reads the last one found. Three files with one name
      // give two entries.
      if (files_.count(key)) dups_.push_back(std::string(KindName(*kind)) + " '" + name + "': " + files_[key] + " and " + rel);
      files_[key] = it->path().string();
    }
  }
  bool Has(const std::string& name, AssetKind kind) override { return files_.count({name, kind}) > 0; }
  std::optional<std::string> Text(const std::string& name) override {
    auto it = files_.find({name, AssetKind::Text});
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
  explicit PackContent(std::shared_ptr<WeekPack> p) : pack_(std::move(p)) {}
  // The pack is unloaded together with this object, so the content must outlive every check made
  // on it.
  ~PackContent() override { pack_->Unload(); }
  bool Has(const std::string& name, AssetKind kind) override {
    auto names = pack_->Names(kind);
    return std::find(names.begin(), names.end(), name) != names.end();
  }
  std::optional<std::string> Text(const std::string& name) override {
    auto a = pack_->Find(name, AssetKind::Text);
    if (!a) return std::nullopt;
    // Builds a separate string, so the caller's text does not depend on the asset.
    return std::string(a->text());
  }

 private:
  std::shared_ptr<WeekPack> pack_;
};

// Adds one error whether the record is absent or unreadable, with different wording. The empty
// result makes ValidateWeek skip the checks that depend on that record.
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

// Columns run from 0 to 30 and rows from 0 to 12, the same limits MazeExitReachable uses.
bool InGrid(const PathNode& n) { return n.X >= 0 && n.X < 31 && n.Y >= 0 && n.Y < 13; }

}  // namespace

std::unique_ptr<WeekContent> OpenWeekFolder(const std::string& folder) { return std::make_unique<FolderContent>(folder); }

std::unique_ptr<WeekContent> OpenWeekPackFile(const std::string& file, std::string* error) {
  auto p = WeekPack::Open(file, error);
  if (!p) return nullptr;
  return std::make_unique<PackContent>(std::move(p));
}

// Breadth-first search in four directions, without diagonals. Any character but a space can be
// walked on; missing rows and the part beyond a short row count as wall, so malformed mazes can be
// passed in. A start equal to the exit is reachable if that cell is walkable.
bool MazeExitReachable(const std::vector<std::string>& lines, int sx, int sy, int ex, int ey) {
  auto walkable = [&](int x, int y) {
    if (x < 0 || x >= 31 || y < 0 || y >= 13 || static_cast<size_t>(y) >= lines.size()) return false;
    const std::string& row = lines[static_cast<size_t>(y)];
    return static_cast<size_t>(x) < row.size() && row[static_cast<size_t>(x)] != ' ';
  };
  if (!walkable(sx, sy) || !walkable(ex, ey)) return false;
  // One flag per cell, indexed as y * 31 + x: cell (2, 1) is 33, and the last cell (30, 12) is 402
  // of 403.
  std::vector<bool> seen(31 * 13, false);
  std::deque<std::pair<int, int>> q{{sx, sy}};
  seen[static_cast<size_t>(sy * 31 + sx)] = true;
  while (!q.empty()) {
    auto [x, y] = q.front();
    q.pop_front();
    if (x == ex && y == ey) return true;
    const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (auto& s : d) {
      int nx = x + s[0], ny = y + s[1];
      if (walkable(nx, ny) && !seen[static_cast<size_t>(ny * 31 + nx)]) {
        // Marked when queued, not when taken out, so a cell enters the queue only once.
        seen[static_cast<size_t>(ny * 31 + nx)] = true;
        q.emplace_back(nx, ny);
      }
    }
  }
  return false;
}

ValidationReport ValidateWeek(int week, WeekContent& c,
                              const std::function<bool(const std::string&, AssetKind)>& builtin_has) {
  ValidationReport r;
  r.week = week;
  std::string nn = PadWeek(week);
  for (auto& d : c.Duplicates()) r.errors.push_back("two assets share a name: " + d);

  if (auto w = Parse<GameSelectionSetup>(c, "week_" + nn, r)) {
    if (w->Title.empty()) r.errors.push_back("week_" + nn + " has no Title");
    // An empty builtin_has means no resource folders were given, and the built-in checks are
    // skipped.
    if (builtin_has && !builtin_has("GameSelection/" + w->Actor, AssetKind::Picture))
      r.errors.push_back("host picture GameSelection/" + w->Actor + " is not a built-in resource");
  }

  if (auto p = Parse<PathGameSetup>(c, "path_" + nn, r)) {
    if (p->MazeLines.size() != 13) r.errors.push_back("path_" + nn + " has " + std::to_string(p->MazeLines.size()) + " maze rows, not 13");
    if (p->PathEnd.size() < 4) r.errors.push_back("path_" + nn + " has fewer than 4 exits");
    if (p->ImagePositions.size() < 5 || p->ImageScales.size() < 5) r.errors.push_back("path_" + nn + " places fewer than 5 pictures");
    bool in = InGrid(p->PathStart);
    for (auto& e : p->PathEnd) in = in && InGrid(e);
    if (!in) r.errors.push_back("path_" + nn + " has its start or an exit outside the grid");
    // The start alone can satisfy the grid test when there are no exits, so the empty check
    // protects PathEnd[0].
    if (in && !p->PathEnd.empty()) {
      if (!MazeExitReachable(p->MazeLines, p->PathStart.X, p->PathStart.Y, p->PathEnd[0].X, p->PathEnd[0].Y))
        r.errors.push_back("path_" + nn + ": the correct exit cannot be reached from the start");
      // Exit 0 is the correct one and must be reachable; a blocked wrong exit is only a note.
      for (size_t i = 1; i < p->PathEnd.size(); i++)
        if (!MazeExitReachable(p->MazeLines, p->PathStart.X, p->PathStart.Y, p->PathEnd[i].X, p->PathEnd[i].Y))
          r.notes.push_back("path_" + nn + ": wrong exit " + std::to_string(i) + " cannot be reached");
    }
    Need(c, "background", AssetKind::Picture, "maze background", r);
    for (int i = 1; i <= 5; i++) Need(c, "image_" + std::to_string(i), AssetKind::Picture, "maze picture", r);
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
      correct += o.Correct;
      Need(c, o.FileName, AssetKind::Picture, "picture game option", r);
    }
    if (correct != 4) r.errors.push_back("shuffle_" + nn + " has " + std::to_string(correct) + " correct options, not 4");
    Need(c, "shuffle_description_" + nn, AssetKind::Audio, "picture game description", r);
    if (builtin_has && !builtin_has("Shuffle/" + s->FinalAudio, AssetKind::Audio))
      r.errors.push_back("closing sound Shuffle/" + s->FinalAudio + " is not a built-in resource");
  }
  CheckReadingAids(week, c, r);
  return r;
}

}  // namespace brivo
