#pragma once
// Headless runs are on the virtual clock, where a real transfer would take a number of
// frames that depends on the machine. This service waits for each transfer in real time
// when it starts, then reports it done a fixed virtual time later (at once for a pack from
// the cache), so the progress box, the progress lines and the scene change land on the same
// frames every run.
#include <memory>

#include "packs/download.h"

namespace brivo {

class Clock;

class PacedDownloadService : public DownloadService {
 public:
  // Paced on `clock`, the run's engine clock.
  PacedDownloadService(DownloadService& inner, double virtual_seconds, const Clock& clock);
  std::shared_ptr<DownloadRequest> Fetch(const std::string& url, uint32_t version) override;
  std::shared_ptr<DownloadRequest> Refresh(const std::string& url, uint32_t version) override;
  std::shared_ptr<TextRequest> FetchText(const std::string& url, uint64_t max_bytes,
                                         const std::string& etag) override;
  void SetCacheCompression(bool on) override { inner_.SetCacheCompression(on); }
  void ClearCache() override { inner_.ClearCache(); }

 private:
  DownloadService& inner_;
  double virtual_seconds_;
  const Clock& clock_;
};

}  // namespace brivo
