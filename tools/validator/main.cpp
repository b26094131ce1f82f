// brivo-validate: checks week folders or week packs before they ship.
//   brivo-validate [--resources ROOT] PATH...
// PATH is a week folder (…/WeekPacks/07), a week pack file (…/Android/07), or a folder
// holding WeekPacks/ or Android/ (every week in it); what is not named by a week number is
// listed as skipped. Exit status 1 on any error, or when no week was checked.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/resources.h"
#include "validation/week_validator.h"

namespace fs = std::filesystem;

namespace {
int WeekOf(const fs::path& p) {
  std::string n = p.filename().string();
  if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos || n.size() > 3) return -1;
  return std::stoi(n);
}

// The weeks the paths name, folders of weeks expanded. Anything not named by a week number
// is said to be skipped: a week folder named otherwise would else pass unchecked.
struct Weeks {
  std::vector<fs::path> found;
  int skipped = 0;

  void Skip(const fs::path& p, const char* why) {
    std::printf("skipped %s: %s\n", p.string().c_str(), why);
    skipped++;
  }
  void AddFolder(const fs::path& base) {
    std::vector<fs::path> in;
    for (auto& e : fs::directory_iterator(base)) {
      if (WeekOf(e.path()) > 0)
        in.push_back(e.path());
      else
        Skip(e.path(), "not named by a week number (01 to 52)");
    }
    std::sort(in.begin(), in.end());
    found.insert(found.end(), in.begin(), in.end());
  }
  void Add(const std::string& path) {
    fs::path base(path);
    if (!base.has_filename()) base = base.parent_path();  // "…/07/"
    if (fs::is_directory(base / "WeekPacks")) base /= "WeekPacks";
    if (fs::is_directory(base / "Android")) base /= "Android";
    if (WeekOf(base) > 0)
      found.push_back(base);
    else if (fs::is_directory(base))
      AddFolder(base);
    else if (!fs::exists(base))
      Skip(base, "no such file or folder");
    else
      Skip(base, "not named by a week number (01 to 52)");
  }
};

using BuiltIn = std::function<bool(const std::string&, brivo::AssetKind)>;

// Checks one week and prints what was found; false when it has errors.
bool CheckWeek(const fs::path& w, const BuiltIn& builtin) {
  int week = WeekOf(w);
  std::unique_ptr<brivo::WeekContent> content;
  std::string error;
  if (fs::is_directory(w))
    content = brivo::OpenWeekFolder(w.string());
  else
    content = brivo::OpenWeekPackFile(w.string(), &error);
  if (!content) {
    std::printf("week %s: FAILED: %s\n", w.filename().c_str(), error.c_str());
    return false;
  }
  auto r = brivo::ValidateWeek(week, *content, builtin);
  std::printf("week %02d: %s\n", week, r.ok() ? "ok" : "FAILED");
  for (auto& e : r.errors) std::printf("  error: %s\n", e.c_str());
  for (auto& n : r.notes) std::printf("  note: %s\n", n.c_str());
  return r.ok();
}
}  // namespace

int main(int argc, char** argv) {
  brivo::Log::SetStderr(false);
  CLI::App cli{"brivo-validate: checks week folders or week packs before they ship"};
  std::vector<std::string> roots;
  std::vector<std::string> paths;
  cli.add_option("--resources", roots, "Built-in resource folder the records may name keys in (repeatable)")
      ->allow_extra_args(false);
  cli.add_option("PATH", paths, "A week folder, a week pack, or a folder holding WeekPacks/ or Android/")
      ->required();
  CLI11_PARSE(cli, argc, argv);
  BuiltIn builtin;
  if (!roots.empty()) {
    brivo::Resources::SetRoots(roots);
    builtin = [](const std::string& key, brivo::AssetKind k) { return brivo::Resources::Exists(key, k); };
  }
  Weeks weeks;
  for (auto& p : paths) weeks.Add(p);
  int bad = 0;
  for (auto& w : weeks.found) bad += !CheckWeek(w, builtin);
  std::printf("%zu week(s) checked, %d with errors", weeks.found.size(), bad);
  if (weeks.skipped) std::printf(", %d skipped", weeks.skipped);
  std::printf("\n");
  if (weeks.found.empty()) std::printf("nothing was checked\n");
  return bad || weeks.found.empty() ? 1 : 0;
}
