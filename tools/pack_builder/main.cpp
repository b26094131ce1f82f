// brivo-pack [--force] WEEK_FOLDER OUT_FILE       one week pack
// brivo-pack [--force] --all RESOURCES_ROOT OUT_ROOT   OUT_ROOT/Android/NN for every
//                                         WeekPacks/NN, rebuilding only packs whose sources changed
// A week is checked as the validator checks it before it is packed; one with errors is
// refused with them, unless --force packs it anyway.
#include <cstdio>
#include <filesystem>
#include <string>

#include "builder.h"
#if BRIVO_PACK_CHECKS
#include "week_validator.h"
#endif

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

#if BRIVO_PACK_CHECKS
// The week number in a folder or pack name ("07"), or 0.
int WeekNumber(const fs::path& p) {
  std::string n = p.filename().string();
  if (n.empty() || n.size() > 2 || n.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoi(n);
}

// The validator's checks of the week's own content (the built-in resources belong to the app
// and are checked by brivo-validate --resources). False when the week is not to be packed.
bool CheckWeek(const fs::path& folder, const fs::path& out, bool force) {
  int week = WeekNumber(folder);
  if (week == 0) week = WeekNumber(out);
  if (week == 0) {
    std::fprintf(stderr, "brivo-pack: %s: cannot tell the week (name the folder or the pack by its two-digit number)%s\n",
                 folder.string().c_str(), force ? "; packed unchecked (--force)" : "; not packed (--force packs it unchecked)");
    return force;
  }
  ValidationReport r = ValidateWeek(week, *OpenWeekFolder(folder.string()), nullptr);
  if (r.ok()) return true;
  std::fprintf(stderr, "brivo-pack: %s: week %02d has %zu error(s)%s\n", folder.string().c_str(), week, r.errors.size(),
               force ? "; packed anyway (--force)" : "; not packed (--force packs it anyway)");
  for (const std::string& e : r.errors) std::fprintf(stderr, "  error: %s\n", e.c_str());
  return force;
}
#else
bool CheckWeek(const fs::path&, const fs::path&, bool) { return true; }
#endif

bool BuildOne(const fs::path& folder, const fs::path& out, bool list_entries, bool force) {
  if (!CheckWeek(folder, out, force)) return false;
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

int BuildAll(const fs::path& root, const fs::path& out_root, bool force) {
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
    if (BuildOne(weeks[i], out, false, force))
      ++built;
    else
      ++failed;
  }
  std::printf("%d built, %zu up to date, %d failed\n", built, weeks.size() - built - failed,
              failed);
  return failed ? 1 : 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: brivo-pack [--force] WEEK_FOLDER OUT_FILE\n"
               "       brivo-pack [--force] --all RESOURCES_ROOT OUT_ROOT\n"
               "A week with errors is not packed; --force packs it anyway.\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool force = argc > 1 && std::string(argv[1]) == "--force";
  if (force) {
    argv++;
    argc--;
  }
  if (argc == 4 && std::string(argv[1]) == "--all") return BuildAll(argv[2], argv[3], force);
  if (argc == 3 && argv[1][0] != '-') return BuildOne(argv[1], argv[2], true, force) ? 0 : 1;
  return Usage();
}
