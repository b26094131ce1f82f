#pragma once
// Checks a week's content before anyone ships it: every record parses as its type, every
// asset the records name is there with the right kind, pictures are of a size the game
// decodes, the maze can be solved and is not won by one move, the quiz and the picture game
// are well formed.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "games/maze/path_game_setup.h"
#include "engine/assets.h"
#include "packs/week_pack.h"

namespace brivo {

// The assets of one week, by name and kind: a week folder or an opened week pack.
class WeekContent {
 public:
  virtual ~WeekContent() = default;
  virtual bool Has(const std::string& name, AssetKind kind) = 0;
  virtual std::optional<std::string> Text(const std::string& name) { return Bytes(name, AssetKind::Text); }
  virtual std::optional<std::string> Bytes(const std::string& name, AssetKind kind) = 0;
  // Duplicate names of one kind (a folder may hold them; a pack refuses them).
  virtual std::vector<std::string> Duplicates() { return {}; }
};

// WeekPacks/NN laid out like the built-in resources.
std::unique_ptr<WeekContent> OpenWeekFolder(const std::string& folder);
// A week pack archive; null with an error when it does not open.
std::unique_ptr<WeekContent> OpenWeekPackFile(const std::string& file, std::string* error);
// A pack that is already open (one just fetched): checked in place, left loaded.
std::unique_ptr<WeekContent> WeekPackContent(std::shared_ptr<WeekPack> pack);

struct ValidationReport {
  int week = 0;
  std::vector<std::string> errors;
  std::vector<std::string> notes;
  bool ok() const { return errors.empty(); }
};

// The entry point of every check of one week (the validator tool, the pack builder, and any
// code that gets a pack from outside). builtin_has answers whether the built-in resources
// hold a key of a kind (host pictures, closing sounds); null skips those checks.
ValidationReport ValidateWeek(int week, WeekContent& content,
                              const std::function<bool(const std::string&, AssetKind)>& builtin_has);

class WeekPack;
// The checks of ValidateWeek on an opened pack, which stays loaded (the download service
// runs them before a pack enters the cache). Built-in resources are not looked at.
ValidationReport ValidateWeekPack(int week, WeekPack& pack);

// The fewest moves from the start to each exit (entry i of PathEnd) through walkable cells,
// -1 for an exit that cannot be reached. With through_exits false a path ends at the first
// exit it comes to, as the child's run does, so no exit is reached through another.
std::vector<int> MazeExitMoves(const PathGameSetup& maze, bool through_exits = false);

// A correct exit this close to the start is won without looking at the maze.
inline constexpr int kMinCorrectExitMoves = 4;

// The checks of a maze an author needs, appended to r.errors (name: "path_" + NN): the
// start and the exits are five different cells, every exit can be reached, and the correct
// one is at least kMinCorrectExitMoves moves from the start.
void CheckMaze(const PathGameSetup& maze, const std::string& name, ValidationReport& r);

}  // namespace brivo
