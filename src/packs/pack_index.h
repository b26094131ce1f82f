#pragma once
// The programme's list of its week packs, "Android/index" beside them, signed as a whole
// into "Android/index.sig" with the packs' key. For each week it names the version and the
// SHA-256 of that version's pack: one signature binds week, version and bytes, so a pack is
// only ever taken as the week and version the list gives for its hash.
//   brivo-pack-index 1
//   07 3 <64 hex digits> <size in bytes>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace brivo {

struct PackIndexEntry {
  int week = 0;  // 1..52
  uint32_t version = 0;  // 1 and up
  std::string sha256;
  uint64_t size = 0;
  bool operator==(const PackIndexEntry&) const = default;
};
using PackIndex = std::map<int, PackIndexEntry>;

// nullopt with a reason when text is not an index (unknown header, a bad line, a week twice).
std::optional<PackIndex> ParsePackIndex(std::string_view text, std::string* error);
std::string FormatPackIndex(const PackIndex& index);

}  // namespace brivo
