/*
 * Fetch and Refresh start a transfer in the inner service, block in WaitFor until it ends or the
 * limit passes, and wrap it in a request that opens up as the given clock advances. Until the
 * virtual time is over, the wrapper holds back the inner pack, error and byte count. FetchText
 * blocks in the same way but returns the inner request unwrapped.
 */
#include "app/paced_downloads.h"

#include <chrono>
#include <thread>

#include "engine/clock.h"
#include "engine/log.h"

namespace brivo {
namespace {

class PacedRequest : public DownloadRequest {
 public:
  // Built after WaitFor has returned, so start_ leaves out the real wait. inner_ is declared
  // before seconds_, so it is already set when FromCache is asked; a cached pack gets 0 seconds.
  PacedRequest(std::shared_ptr<DownloadRequest> inner, const Clock& clock, double seconds)
      : inner_(std::move(inner)),
        clock_(clock),
        start_(clock.NowSeconds()),
        seconds_(inner_->FromCache() ? 0 : seconds) {}
  bool IsDone() const override { return cancelled_ || Fraction() >= 1; }
  // The virtual time paces what really arrived: a failed transfer never shows more.
  float Progress() const override {
    float arrived = inner_->IsDone() && inner_->Pack() ? 1.0f : inner_->Progress();
    // With 2 virtual seconds, 1 of them gone, a complete pack shows 0.5 and a transfer that failed
    // at 0.4 shows 0.2.
    return static_cast<float>(Fraction()) * arrived;
  }
  std::string Error() const override {
    if (cancelled_) return "The download was cancelled.";
    if (!IsDone()) return {};
    if (!inner_->IsDone()) return "The download did not finish in time.";
    return inner_->Error();
  }
  std::shared_ptr<WeekPack> Pack() const override {
    return IsDone() && !cancelled_ && inner_->IsDone() ? inner_->Pack() : nullptr;
  }
  bool FromCache() const override { return inner_->FromCache(); }
  void Cancel() override {
    cancelled_ = true;
    inner_->Cancel();
  }
  uint64_t BytesToFree() const override { return IsDone() ? inner_->BytesToFree() : 0; }

 private:
  double Fraction() const {
    // Zero seconds means done at once, and must not reach the division below.
    if (seconds_ <= 0) return 1;
    double f = (clock_.NowSeconds() - start_) / seconds_;
    return f < 0 ? 0 : (f > 1 ? 1 : f);
  }
  std::shared_ptr<DownloadRequest> inner_;
  const Clock& clock_;
  double start_, seconds_;
  bool cancelled_ = false;  // frame loop only
};

}  // namespace

PacedDownloadService::PacedDownloadService(DownloadService& inner, double virtual_seconds, const Clock& clock)
    : inner_(inner), virtual_seconds_(virtual_seconds), clock_(clock) {}

namespace {

// Real time, bounded: the transfer itself has its own stall limit.
template <typename Request>
void WaitFor(const Request& r, const std::string& url) {
  auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (!r->IsDone() && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  if (!r->IsDone()) Log::Warn("Transfer did not finish in 5 minutes: ", url);
}

}  // namespace

std::shared_ptr<DownloadRequest> PacedDownloadService::Fetch(const std::string& url, uint32_t version) {
  auto r = inner_.Fetch(url, version);
  WaitFor(r, url);
  return std::make_shared<PacedRequest>(std::move(r), clock_, virtual_seconds_);
}

std::shared_ptr<DownloadRequest> PacedDownloadService::Refresh(const std::string& url, uint32_t version) {
  auto r = inner_.Refresh(url, version);
  // A null answer is handed on before WaitFor, which would dereference it.
  if (!r) return nullptr;
  WaitFor(r, url);
  return std::make_shared<PacedRequest>(std::move(r), clock_, virtual_seconds_);
}

// A small file is there on the frame that asked for it.
std::shared_ptr<TextRequest> PacedDownloadService::FetchText(const std::string& url, uint64_t max_bytes,
                                                            const std::string& etag) {
  auto r = inner_.FetchText(url, max_bytes, etag);
  if (r) WaitFor(r, url);
  return r;
}

}  // namespace brivo
