#pragma once
// Fetching week packs with a local cache. The frame loop starts a fetch and polls the
// request each frame; the service never calls back into game code from its threads.
#include <cstdint>
#include <memory>
#include <string>

#include "packs/week_pack.h"

namespace brivo {

class DownloadRequest {
 public:
  virtual ~DownloadRequest() = default;
  virtual bool IsDone() const = 0;
  // 0..1: the share of the pack that has arrived; 1 once done with a pack. A failed fetch
  // stays at what arrived before it failed.
  virtual float Progress() const = 0;
  // Empty on success; otherwise a sentence a parent can read out to support.
  virtual std::string Error() const = 0;
  // The opened pack once done without error, else nullptr.
  virtual std::shared_ptr<WeekPack> Pack() const = 0;
  // True when the pack came out of the cache without a transfer.
  virtual bool FromCache() const { return false; }
  // Stops the fetch as soon as it can and drops what arrived; it then ends with an error.
  virtual void Cancel() {}
  // When the fetch failed for want of room: how many bytes must be freed on the device
  // for it (the pack and a margin, less what is free), else 0.
  virtual uint64_t BytesToFree() const { return 0; }
};

// A small file fetched whole into memory (the signed pack index and its signature).
class TextRequest {
 public:
  virtual ~TextRequest() = default;
  virtual bool IsDone() const = 0;
  // Empty on success; otherwise why not (no connection, not found...).
  virtual std::string Error() const = 0;
  // The server answered, if only to say it has no such file (an error with an HTTP status,
  // or a local folder without it): unlike no connection, there is no point asking again soon.
  virtual bool Answered() const = 0;
  // Asked for with an ETag and unchanged since: success with no text.
  virtual bool NotModified() const = 0;
  virtual std::string Text() const = 0;
  virtual std::string Etag() const = 0;
};

class DownloadService {
 public:
  virtual ~DownloadService() = default;
  // A pack already cached for (url, version) is used as is, with no transfer.
  virtual std::shared_ptr<DownloadRequest> Fetch(const std::string& url, uint32_t version) = 0;
  virtual void SetCacheCompression(bool on) = 0;
  // Deletes the cached packs (only files the cache made).
  virtual void ClearCache() = 0;
  // Fetches a newer pack for (url, version) in place of the cached one: the cached pack is
  // never used for it, and stays as it is unless the new one passes every check. Null when
  // the service cannot (then packs are only ever fetched once).
  virtual std::shared_ptr<DownloadRequest> Refresh(const std::string& /*url*/, uint32_t /*version*/) {
    return nullptr;
  }
  // A small file, asked for only when its ETag is no longer etag (empty: always). Null when
  // the service cannot fetch small files.
  virtual std::shared_ptr<TextRequest> FetchText(const std::string& /*url*/, uint64_t /*max_bytes*/,
                                                 const std::string& /*etag*/) {
    return nullptr;
  }
};

}  // namespace brivo
