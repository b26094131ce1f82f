#pragma once
// Week packs in the browser: the pack and its signature come with the browser's fetch
// (emscripten_fetch, on the main thread; the frame loop yields to the browser every frame,
// which is when the transfer goes on), then pass the desktop's cache and checks (PackCache).
// The cache folder lives in the in-memory file system, mirrored into IndexedDB by the app
// (FolderMirror): a cached pack is opened and checked here as on the desktop.
#include <memory>
#include <string>

#include "packs/pack_cache.h"
#include "packs/download.h"

namespace brivo::web {

class FetchDownloadService : public DownloadService {
 public:
  FetchDownloadService(std::string cache_folder, PackTrust trust);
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
};

}  // namespace brivo::web
