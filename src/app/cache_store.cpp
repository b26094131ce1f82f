#include "app/cache_store.h"

#include <filesystem>
#include <system_error>

#include "packs/pack_signature.h"

#ifdef __EMSCRIPTEN__
#include "backends/browser/idb_file_store.h"
#endif

namespace fs = std::filesystem;

namespace brivo {

std::optional<uint64_t> CachePackStore::CachedSize(const std::string& url, uint32_t version) const {
  std::error_code ec;
  std::string path = cache_.PathFor(url, version);
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  uintmax_t size = fs::file_size(path, ec);
  if (ec) return std::nullopt;
  return static_cast<uint64_t>(size);
}

std::string CachePackStore::CachedSha256(const std::string& url, uint32_t version) const {
  return FileSha256(cache_.PathFor(url, version));
}

bool CachePackStore::Remove(const std::string& url, uint32_t version) { return cache_.Remove(url, version); }

uint64_t CachePackStore::FreeSpace() const {
#ifdef __EMSCRIPTEN__
  // The cache folder is in memory; what counts is the room the browser leaves the site.
  return web::StorageFreeBytes();
#else
  std::error_code ec;
  // The cache folder may not exist yet; its nearest existing parent is on the same disk.
  fs::path p = cache_.Folder();
  while (!p.empty() && !fs::exists(p, ec)) p = p.parent_path();
  if (p.empty()) return 0;
  fs::space_info s = fs::space(p, ec);
  return ec ? 0 : static_cast<uint64_t>(s.available);
#endif
}

}  // namespace brivo
