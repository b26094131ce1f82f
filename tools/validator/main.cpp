// brivo-validate: checks week folders or week packs before they ship.
//   brivo-validate [--resources ROOT] PATH...
// PATH is a week folder (…/WeekPacks/07), a week pack file (…/Android/07), or a folder
// holding WeekPacks/ or Android/ (every week in it). Exit status 1 on any error.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/resources.h"
#include "validation/week_validator.h"

namespace fs = std::filesystem;

namespace {
int WeekOf(const fs::path& p) {
  std::string n = p.filename().string();
  if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos || n.size() > 3) return -1;
  return std::stoi(n);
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
  std::function<bool(const std::string&, brivo::AssetKind)> builtin;
  if (!roots.empty()) {
    brivo::Resources::SetRoots(roots);
    builtin = [](const std::string& key, brivo::AssetKind k) { return brivo::Resources::Exists(key, k); };
  }
  // Expand folders of weeks.
  std::vector<fs::path> weeks;
  for (auto& p : paths) {
    fs::path base(p);
    if (fs::is_directory(base / "WeekPacks")) base /= "WeekPacks";
    if (fs::is_directory(base / "Android")) base /= "Android";
    if (WeekOf(base) < 0 && fs::is_directory(base)) {
      std::vector<fs::path> found;
      for (auto& e : fs::directory_iterator(base))
        if (WeekOf(e.path()) > 0) found.push_back(e.path());
      std::sort(found.begin(), found.end());
      weeks.insert(weeks.end(), found.begin(), found.end());
    } else {
      weeks.push_back(base);
    }
  }
  int bad = 0;
  for (auto& w : weeks) {
    int week = WeekOf(w);
    std::unique_ptr<brivo::WeekContent> content;
    std::string error;
    if (fs::is_directory(w))
      content = brivo::OpenWeekFolder(w.string());
    else
      content = brivo::OpenWeekPackFile(w.string(), &error);
    if (!content) {
      std::printf("week %s: FAILED: %s\n", w.filename().c_str(), error.c_str());
      bad++;
      continue;
    }
    auto r = brivo::ValidateWeek(week, *content, builtin);
    std::printf("week %02d: %s\n", week, r.ok() ? "ok" : "FAILED");
    for (auto& e : r.errors) std::printf("  error: %s\n", e.c_str());
    for (auto& n : r.notes) std::printf("  note: %s\n", n.c_str());
    bad += !r.ok();
  }
  std::printf("%zu week(s) checked, %d with errors\n", weeks.size(), bad);
  return bad ? 1 : 0;
}
