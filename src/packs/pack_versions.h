#pragma once
// What the app has seen of the programme's signed pack index, kept in an optional file of
// its own ("pack-versions.txt" in the data folder) so that it outlives a removed week and a
// cleared cache: for each week the highest version seen with its pack's hash, and the
// version on the device. A version once seen is never gone back on: only the pack of the
// highest version is installed, and an index offering less is refused.
// Used from the frame loop and the download worker: every call takes the lock.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "packs/pack_index.h"

namespace brivo {

class PackVersions {
 public:
  struct Week {
    uint32_t highest = 0;
    std::string sha256;      // of the highest version's pack
    uint32_t installed = 0;  // 0: not known (installed before any index was seen)
  };

  // Reads file when it exists; an empty name keeps everything in memory only.
  explicit PackVersions(std::string file);

  // Takes a verified index in. A newer version of a week is recorded; an older one (or the
  // same version with other bytes) is refused, logged and changes nothing. Returns the
  // weeks whose version went up.
  std::vector<int> Observe(const PackIndex& index);

  // Whether a pack with this hash may be installed as week: empty when it may (and it is
  // then recorded as installed), else the reason, logged. A week no index has named takes
  // any pack, as before there was an index.
  std::string Admit(int week, const std::string& sha256);

  // Whether Admit would take it (nothing logged, nothing recorded).
  bool Admits(int week, const std::string& sha256) const;

  // A pack already on the device: recorded as installed when its hash is the highest
  // version's. False (nothing changes) otherwise.
  bool NoteInstalled(int week, const std::string& sha256);

  std::optional<Week> Of(int week) const;

  // When the index was last asked for (calendar seconds, 0: never) and its ETag.
  int64_t LastCheck() const;
  std::string IndexEtag() const;
  void SetChecked(int64_t calendar_seconds, const std::string& etag);

 private:
  void SaveLocked();

  const std::string file_;
  mutable std::mutex mu_;
  std::map<int, Week> weeks_;
  int64_t last_check_ = 0;
  std::string etag_;
};

}  // namespace brivo
