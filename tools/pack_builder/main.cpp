// brivo-pack WEEK_FOLDER OUT_FILE       one week pack
// brivo-pack --all RESOURCES_ROOT OUT_ROOT   OUT_ROOT/Android/NN for every WeekPacks/NN,
//                                         rebuilding only packs whose sources changed
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <string>

#include "builder.h"

namespace fs = std::filesystem;
using namespace brivo;

namespace {

std::string Human(uint64_t bytes) {
  char buf[32];
  if (bytes >= 1024 * 1024)
    std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  else
    std::snprintf(buf, sizeof buf, "%.1f KB", static_cast<double>(bytes) / 1024.0);
  return buf;
}

bool BuildOne(const fs::path& folder, const fs::path& out, bool list_entries) {
  packer::BuildResult r = packer::BuildWeekPack(folder, out);
  if (!r.error.empty()) {
    std::fprintf(stderr, "brivo-pack: %s: %s\n", folder.string().c_str(), r.error.c_str());
    return false;
  }
  uint64_t total = 0;
  for (const auto& e : r.entries) {
    total += e.size;
    if (list_entries)
      std::printf("  packed %s (%s, %llu bytes)\n", e.path.c_str(),
                  std::string(KindName(e.kind)).c_str(), static_cast<unsigned long long>(e.size));
  }
  for (const auto& s : r.skipped)
    if (list_entries) std::printf("  skipped %s (not an asset)\n", s.c_str());
  std::printf("%s: %zu assets, %llu bytes of content, pack %llu bytes (%s)\n",
              out.string().c_str(), r.entries.size(), static_cast<unsigned long long>(total),
              static_cast<unsigned long long>(r.archive_size), Human(r.archive_size).c_str());
  return true;
}

int BuildAll(const fs::path& root, const fs::path& out_root) {
  auto weeks = packer::WeekFolders(root);
  if (weeks.empty()) {
    std::fprintf(stderr, "brivo-pack: no week folders in %s\n", (root / "WeekPacks").c_str());
    return 1;
  }
  int failed = 0, built = 0;
  for (size_t i = 0; i < weeks.size(); ++i) {
    std::string week = weeks[i].filename().string();
    fs::path out = out_root / "Android" / week;
    std::printf("[%zu/%zu] week %s: ", i + 1, weeks.size(), week.c_str());
    if (!packer::NeedsRebuild(weeks[i], out)) {
      std::printf("up to date\n");
      continue;
    }
    std::fflush(stdout);
    if (BuildOne(weeks[i], out, false))
      ++built;
    else
      ++failed;
  }
  std::printf("%d built, %zu up to date, %d failed\n", built, weeks.size() - built - failed,
              failed);
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"brivo-pack: turns a week folder into a week pack, or every week into the server layout"};
  bool all = false;
  std::string source, out;
  cli.add_flag("--all", all, "SOURCE is a resources folder: build OUT/Android/NN for every WeekPacks/NN whose sources changed");
  cli.add_option("SOURCE", source, "Week folder (with --all: resources folder)")->required();
  cli.add_option("OUT", out, "Week pack file (with --all: server folder)")->required();
  CLI11_PARSE(cli, argc, argv);
  if (all) return BuildAll(source, out);
  return BuildOne(source, out, true) ? 0 : 1;
}
