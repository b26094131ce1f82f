#pragma once
// The corner's view of the download cache, by the cache's own names for its files.
#include <memory>
#include <string>

#include "packs/pack_cache.h"
#include "packs/pack_store.h"

namespace brivo {

class CachePackStore : public PackStore {
 public:
  // The download service's own cache, so removals and transfers share one lock.
  explicit CachePackStore(PackCache& cache) : cache_(cache) {}
  std::optional<uint64_t> CachedSize(const std::string& url, uint32_t version) const override;
  bool Remove(const std::string& url, uint32_t version) override;
  std::string CachedSha256(const std::string& url, uint32_t version) const override;
  uint64_t FreeSpace() const override;

 private:
  PackCache& cache_;
};

}  // namespace brivo
