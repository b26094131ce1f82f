#pragma once
// Building week packs from week folders laid out like the built-in resources
// (week_NN.xml, Memory/, Path/, Shuffle/). Entries are stored as they are: media do not
// shrink under deflate, and stored entries open fastest.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "packs/pack_names.h"

namespace brivo::packer {

struct PackedEntry {
  std::string path;  // inside the archive, e.g. "Path/background.png"
  AssetKind kind;
  uint64_t size;
};

struct BuildResult {
  std::string error;                  // empty on success
  std::vector<PackedEntry> entries;   // in archive order
  std::vector<std::string> skipped;   // files that are no asset
  uint64_t archive_size = 0;
};

// Writes out_file atomically (temp file beside it, checked, synced, renamed).
// Refuses two files of one kind with the same name, naming both.
BuildResult BuildWeekPack(const std::filesystem::path& week_folder,
                          const std::filesystem::path& out_file);

// True when out_file is missing or anything under week_folder is newer than it.
bool NeedsRebuild(const std::filesystem::path& week_folder, const std::filesystem::path& out_file);

// Reads a key file (hex text, surrounding blanks ignored); empty with error on failure.
std::string ReadKeyFile(const std::filesystem::path& file, std::string* error);

// Writes pack + ".sig": the pack's Ed25519 signature under the secret key (hex).
bool SignPack(const std::filesystem::path& pack, const std::string& secret_hex, std::string* error);

// True unless pack + ".sig" verifies under the public half of the secret key (hex): a pack
// changed, or signed with another key (another build folder's), is signed again.
bool NeedsSignature(const std::filesystem::path& pack, const std::string& secret_hex);

// One week in a newly written index: its version, and whether the pack changed.
struct IndexedWeek {
  int week;
  uint32_t version;
  bool changed;
};

// Writes packs_dir/index for the packs packs_dir/NN there, signed into index.sig: a week
// keeps the version the index there already gives it while its bytes stay the same, and
// goes one up when they change (a new week starts at 1). A week listed before whose pack
// is gone stays listed, so its version never goes back. Empty with error on failure.
std::vector<IndexedWeek> WriteIndex(const std::filesystem::path& packs_dir,
                                    const std::string& secret_hex, std::string* error);

// The week folders under resources_root/WeekPacks, sorted by name.
std::vector<std::filesystem::path> WeekFolders(const std::filesystem::path& resources_root);

}  // namespace brivo::packer
