#pragma once
// Checks a week's content before anyone ships it: every record parses as its type, every
// asset the records name is there with the right kind, the maze's correct exit can be
// reached, the quiz and the picture game are well formed.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/assets.h"

namespace brivo {

// The assets of one week, by name and kind: a week folder or an opened week pack.
class WeekContent {
 public:
  virtual ~WeekContent() = default;
  virtual bool Has(const std::string& name, AssetKind kind) = 0;
  virtual std::optional<std::string> Text(const std::string& name) = 0;
  // Duplicate names of one kind (a folder may hold them; a pack refuses them).
  virtual std::vector<std::string> Duplicates() { return {}; }
};

// WeekPacks/NN laid out like the built-in resources.
std::unique_ptr<WeekContent> OpenWeekFolder(const std::string& folder);
// A week pack archive; null with an error when it does not open.
std::unique_ptr<WeekContent> OpenWeekPackFile(const std::string& file, std::string* error);

struct ValidationReport {
  int week = 0;
  std::vector<std::string> errors;
  std::vector<std::string> notes;
  bool ok() const { return errors.empty(); }
};

// builtin_has answers whether the built-in resources hold a key of a kind (host pictures,
// closing sounds); null skips those checks.
ValidationReport ValidateWeek(int week, WeekContent& content,
                              const std::function<bool(const std::string&, AssetKind)>& builtin_has);

class WeekPack;
// The checks of ValidateWeek on an opened pack, which stays loaded (the download service
// runs them before a pack enters the cache). Built-in resources are not looked at.
ValidationReport ValidateWeekPack(int week, WeekPack& pack);

// True when the correct exit can be reached from the start through walkable cells.
bool MazeExitReachable(const std::vector<std::string>& maze_lines, int sx, int sy, int ex, int ey);

}  // namespace brivo
