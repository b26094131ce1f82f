#pragma once
// The on-disk cache of week packs. Files are named by a hash of address and version, never
// by the address itself, and a pack only gets its final name after it has been checked.
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/pack/week_pack.h"

namespace brivo {

// $XDG_CACHE_HOME/brivo/packs, else ~/.cache/brivo/packs; empty when neither is known.
std::string DefaultCacheFolder();

// FNV-1a 64 of url + "\n" + version, as 16 lower-case hex digits.
std::string CacheKey(const std::string& url, uint32_t version);

class PackCache {
 public:
  struct Temp {
    int fd = -1;
    std::string path;
  };

  // Leftover partial files older than an hour (a crash mid-download) are removed here.
  explicit PackCache(std::string folder);

  const std::string& Folder() const { return folder_; }
  std::string PathFor(const std::string& url, uint32_t version) const;

  // The cached pack, or nullptr. A cached file that no longer opens is deleted, and
  // dropped (when given) tells why.
  std::shared_ptr<WeekPack> OpenCached(const std::string& url, uint32_t version,
                                       const std::string& name, std::string* dropped);

  // A new partial file in the cache folder (created when missing).
  bool CreateTemp(const std::string& url, uint32_t version, Temp* temp, std::string* error);

  // Checks that the partial file opens as a whole pack, syncs it and renames it into place.
  // On failure the partial file is removed and error tells why.
  std::shared_ptr<WeekPack> Commit(Temp* temp, const std::string& url, uint32_t version,
                                   const std::string& name, std::string* error);

  // Removes a partial file (failed transfer).
  void Discard(Temp* temp);

  // Deletes cached packs and finished partial files: only names this cache makes.
  void Clear();

 private:
  std::string folder_;
  std::mutex mu_;                  // file operations on final names, and active_
  std::set<std::string> active_;  // file names of partial files being written
};

}  // namespace brivo
