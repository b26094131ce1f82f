#pragma once
// Week packs in the browser: the pack and its signature come with the browser's fetch
// (emscripten_fetch, on the main thread; the frame loop yields to the browser every frame,
// which is when the transfer goes on), then pass the desktop's cache and checks (PackCache).
// The cache folder lives in the in-memory file system, mirrored into IndexedDB by the app
// (FolderMirror): a cached pack is opened and checked here as on the desktop.
#include <functional>
#include <memory>
#include <string>

#include "packs/pack_cache.h"
#include "packs/download.h"

namespace brivo::web {

// Before a new pack is checked for admission: when wanted says the index last seen does not
// name it, the index and its signature are fetched again and given to take (error: why they
// did not come), so a pack published since the last check is not refused for it.
struct IndexRecheckSource {
  std::string index_url, signature_url;
  std::function<bool(const std::string& name, const std::string& sha256)> wanted;
  std::function<void(const std::string& error, const std::string& text, const std::string& signature)> take;
};

class FetchDownloadService : public DownloadService {
 public:
  FetchDownloadService(std::string cache_folder, PackTrust trust, IndexRecheckSource recheck = {});
  ~FetchDownloadService() override;
  FetchDownloadService(const FetchDownloadService&) = delete;
  FetchDownloadService& operator=(const FetchDownloadService&) = delete;

  std::shared_ptr<DownloadRequest> Fetch(const std::string& url, uint32_t version) override;
  std::shared_ptr<DownloadRequest> Refresh(const std::string& url, uint32_t version) override;
  std::shared_ptr<TextRequest> FetchText(const std::string& url, uint64_t max_bytes,
                                         const std::string& etag) override;
  void SetCacheCompression(bool) override {}
  void ClearCache() override;
  const std::string& CacheFolder() const;
  PackCache& Cache() { return *cache_; }

 private:
  std::shared_ptr<PackCache> cache_;
  std::shared_ptr<const IndexRecheckSource> recheck_;
};

}  // namespace brivo::web
