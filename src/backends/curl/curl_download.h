#pragma once
// The download service on libcurl. One worker thread takes fetches in order: a pack in the
// cache is opened (and checked) from there; otherwise its signature "NN.sig" is fetched,
// then the pack into a partial file (resumed where a cut try stopped), its bytes hashed for
// the signature as they arrive; it is checked against the signature and trust's checks and
// only then given its cache name. A cancelled request stops its transfer within a poll.
// The destructor cancels what is running and joins.
#include <memory>
#include <string>

#include "backends/curl/curl_transfer.h"
#include "packs/pack_cache.h"
#include "packs/download.h"

namespace brivo {

class CurlDownloadService : public DownloadService {
 public:
  explicit CurlDownloadService(std::string cache_folder = DefaultCacheFolder(),
                               TransferSettings settings = {}, PackTrust trust = {});
  ~CurlDownloadService() override;
  CurlDownloadService(const CurlDownloadService&) = delete;
  CurlDownloadService& operator=(const CurlDownloadService&) = delete;

  std::shared_ptr<DownloadRequest> Fetch(const std::string& url, uint32_t version) override;
  std::shared_ptr<DownloadRequest> Refresh(const std::string& url, uint32_t version) override;
  std::shared_ptr<TextRequest> FetchText(const std::string& url, uint64_t max_bytes,
                                         const std::string& etag) override;
  // Packs are built with stored (uncompressed) entries, so the cache keeps them as they
  // arrive either way; the switch is kept for callers that set it.
  void SetCacheCompression(bool on) override;
  bool CacheCompression() const;
  void ClearCache() override;

  const std::string& CacheFolder() const;
  // The cache the transfers fill: the grown-ups' corner lists and removes packs through it.
  PackCache& Cache();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brivo
