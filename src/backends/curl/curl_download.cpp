#include "backends/curl/curl_download.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "backends/curl/watcher_thread.h"
#include "backends/curl/write_behind.h"
#include "engine/log.h"
#include "packs/pack_names.h"

namespace brivo {
namespace {

class CurlTextRequest : public TextRequest {
 public:
  bool IsDone() const override { return done_.load(std::memory_order_acquire); }
  std::string Error() const override { return IsDone() ? error_ : std::string(); }
  bool Answered() const override { return IsDone() && answered_; }
  bool NotModified() const override { return IsDone() && not_modified_; }
  std::string Text() const override { return IsDone() ? text_ : std::string(); }
  std::string Etag() const override { return IsDone() ? etag_ : std::string(); }
  void Finish(const TransferResult& r, std::string text, bool local) {
    error_ = r.error;
    answered_ = r.error.empty() || r.http_status >= 400 || (local && r.failure == TransferFailure::Other);
    not_modified_ = r.error.empty() && r.http_status == 304;
    etag_ = r.validators.etag;
    text_ = std::move(text);
    done_.store(true, std::memory_order_release);
  }
  std::atomic<bool> cancel{false};

 private:
  std::atomic<bool> done_{false};
  std::string error_, text_, etag_;
  bool not_modified_ = false;
  bool answered_ = false;
};

class CurlRequest : public DownloadRequest {
 public:
  CurlRequest(std::string url, uint32_t version, bool refresh = false)
      : url_(std::move(url)), version_(version), refresh_(refresh) {}
  bool refresh() const { return refresh_; }

  bool IsDone() const override { return done_.load(std::memory_order_acquire); }
  float Progress() const override { return progress_.load(); }
  std::string Error() const override {
    std::lock_guard lock(mu_);
    return error_;
  }
  std::shared_ptr<WeekPack> Pack() const override {
    std::lock_guard lock(mu_);
    return pack_;
  }

  const std::string& url() const { return url_; }
  uint32_t version() const { return version_; }
  void SetProgress(float p) { progress_.store(p); }
  void Cancel() override { cancel_.store(true); }
  const std::atomic<bool>& cancelled() const { return cancel_; }
  uint64_t BytesToFree() const override { return need_.load(); }
  void SetBytesToFree(uint64_t n) { need_.store(n); }
  bool FromCache() const override { return from_cache_.load(); }
  void MarkFromCache() { from_cache_.store(true); }
  void Finish(std::shared_ptr<WeekPack> pack, std::string error) {
    {
      std::lock_guard lock(mu_);
      pack_ = std::move(pack);
      error_ = std::move(error);
    }
    // A failed fetch keeps the share that really arrived.
    if (pack_) progress_.store(1.0f);
    done_.store(true, std::memory_order_release);
  }

 private:
  const std::string url_;
  const uint32_t version_;
  const bool refresh_;
  std::atomic<bool> done_{false};
  std::atomic<float> progress_{0.0f};
  std::atomic<bool> from_cache_{false};
  std::atomic<bool> cancel_{false};
  std::atomic<uint64_t> need_{0};
  mutable std::mutex mu_;
  std::string error_;
  std::shared_ptr<WeekPack> pack_;
};

constexpr const char* kCancelled = "The download was cancelled.";
constexpr size_t kMaxSignatureFile = 4096;

std::string SignatureError(const TransferResult& r) {
  if (r.http_status == 404 || r.http_status == 410 ||
      r.error == "The week pack was not found in the content folder.")
    return "The week pack is not signed (its signature was not found) and was refused.";
  return r.error;
}

}  // namespace

struct CurlDownloadService::Impl {
  Impl(std::string folder, TransferSettings s, PackTrust trust)
      : cache(std::move(folder), std::move(trust)), settings(std::move(s)) {}

  void Run(CurlRequest& request);
  bool TakeCached(CurlRequest& request);
  // The pack and its signature; a pack whose signature did not come is never installed.
  void FetchPack(CurlRequest& request);
  void TransferFailed(CurlRequest& request, PackCache::Partial* partial,
                      const TransferResult& result);
  bool SyncedBehind(CurlRequest& request, PackCache::Partial* partial, WriteBehind& flusher);
  void Loop();

  PackCache cache;
  const TransferSettings settings;
  std::atomic<bool> compression{false};
  std::atomic<bool> stop{false};
  std::mutex mu;
  std::condition_variable wake;
  std::deque<std::shared_ptr<CurlRequest>> queue;
  std::shared_ptr<CurlRequest> running;
  std::thread worker;
  // Small files go on threads of their own, so that they never wait behind a pack.
  std::vector<std::pair<std::thread, std::shared_ptr<CurlTextRequest>>> texts;
};

void CurlDownloadService::Impl::Loop() {
  for (;;) {
    std::shared_ptr<CurlRequest> request;
    {
      std::unique_lock lock(mu);
      wake.wait(lock, [&] { return stop.load() || !queue.empty(); });
      if (stop.load()) break;
      request = std::move(queue.front());
      queue.pop_front();
      running = request;
    }
    Run(*request);
    std::lock_guard lock(mu);
    running.reset();
  }
  std::lock_guard lock(mu);
  for (auto& request : queue) request->Finish(nullptr, kCancelled);
  queue.clear();
}

// The pack is shown to its signature's check as it arrives; the signature is fetched
// beside it. A pack that changed between the two fails the check and is not cached.
void CurlDownloadService::Impl::Run(CurlRequest& request) {
  const std::string& url = request.url();
  if (request.cancelled().load()) {
    request.Finish(nullptr, kCancelled);
    return;
  }
  if (!IsFetchableAddress(url)) {
    request.Finish(nullptr,
                   "The content address is not supported (only https, http and file addresses).");
    return;
  }
  if (TakeCached(request)) return;
  FetchPack(request);
}

// A pack in the cache that still passes every check ends the request without a transfer.
bool CurlDownloadService::Impl::TakeCached(CurlRequest& request) {
  // On a refresh the cached pack stays in use until the new one has passed every check.
  if (request.refresh()) return false;
  std::string dropped;
  const std::string& url = request.url();
  if (auto pack = cache.OpenCached(url, request.version(), PackNameFromAddress(url), &dropped)) {
    request.MarkFromCache();
    request.Finish(std::move(pack), {});
    return true;
  }
  if (!dropped.empty()) Log::Info("Cached week pack dropped, fetching it again: ", dropped);
  return false;
}

namespace {

// The pack's signature, fetched on a thread of its own while the pack starts; arrived is
// called there with it, when it came.
class SignatureFetch {
 public:
  SignatureFetch(const std::string& url, const TransferSettings& settings,
                 const std::atomic<bool>& cancel,
                 std::function<void(const std::string&)> arrived)
      : thread_([this, url, &settings, &cancel, arrived = std::move(arrived)] {
          TransferResult r =
              TransferToMemory(url + ".sig", &signature_, kMaxSignatureFile, settings, cancel);
          if (r.error.empty()) arrived(signature_);
          std::lock_guard lock(mu_);
          result_ = std::move(r);
          done_ = true;
          answered_.notify_all();
        }) {}
  ~SignatureFetch() { thread_.join(); }
  SignatureFetch(const SignatureFetch&) = delete;
  SignatureFetch& operator=(const SignatureFetch&) = delete;

  // Both wait for the answer.
  const std::string& Signature() {
    Wait();
    return signature_;
  }
  const TransferResult& Result() {
    Wait();
    return result_;
  }

 private:
  void Wait() {
    std::unique_lock lock(mu_);
    answered_.wait(lock, [&] { return done_; });
  }

  std::string signature_;
  TransferResult result_;
  std::mutex mu_;
  std::condition_variable answered_;
  bool done_ = false;
  std::thread thread_;  // last: it starts once the rest is made
};

// The signature's check over the pack's bytes. It starts once the signature has come (the
// hash begins with it); the bytes wait for it in the watcher's queue meanwhile.
class SignatureWatcher : public TransferWatcher {
 public:
  SignatureWatcher(SignatureFetch& fetch, const PackCache& cache) : fetch_(fetch), cache_(cache) {}
  void Restart() override { Check().Restart(); }
  void Add(const char* data, size_t size) override { Check().Add(data, size); }
  // After the watcher's thread has drained; null when it saw nothing.
  PackSignatureCheck* check() const { return check_.get(); }

 private:
  PackSignatureCheck& Check() {
    if (!check_) check_ = cache_.SignatureCheck(fetch_.Signature());
    return *check_;
  }
  SignatureFetch& fetch_;
  const PackCache& cache_;
  std::unique_ptr<PackSignatureCheck> check_;
};

// Hands the bytes of the pack to a check that follows them as they come.
template <class Check>
class CheckWatcher : public TransferWatcher {
 public:
  explicit CheckWatcher(Check& check) : check_(check) {}
  void Restart() override { check_.Restart(); }
  void Add(const char* data, size_t size) override { check_.Add(data, size); }

 private:
  Check& check_;
};

}  // namespace

// Keeps what can be resumed, drops the rest, and tells why.
void CurlDownloadService::Impl::TransferFailed(CurlRequest& request, PackCache::Partial* partial,
                                               const TransferResult& result) {
  const bool stopped = request.cancelled().load();
  if (result.failure == TransferFailure::Resumable && !stopped)
    cache.KeepPartial(partial, result.validators);
  else
    cache.DropPartial(partial);
  Log::Info("Download failed: ", request.url(), ": ", result.detail);
  if (result.failure == TransferFailure::NoRoom) {
    Log::Info("Not enough free space for the week pack: need ", result.need_bytes,
              " bytes, free ", result.free_bytes, " bytes in ", cache.Folder());
    request.SetBytesToFree(result.need_bytes - result.free_bytes);
  }
  request.Finish(nullptr, stopped ? std::string(kCancelled) : result.error);
}

// A write-back error the sync behind the transfer met stops the install, whatever the sync
// in Commit says. False when it did.
bool CurlDownloadService::Impl::SyncedBehind(CurlRequest& request, PackCache::Partial* partial,
                                             WriteBehind& flusher) {
  const int err = flusher.Wait();
  if (err <= 0) return true;  // -1: it synced nothing, Commit's sync decides alone
  TransferResult failed;
  failed.error = SaveErrorText(err);
  failed.detail = Cat("sync: ", std::strerror(err));
  failed.failure = TransferFailure::Other;
  TransferFailed(request, partial, failed);
  return false;
}

void CurlDownloadService::Impl::FetchPack(CurlRequest& request) {
  const std::string& url = request.url();
  // The destructor cancels the running request too, so one flag stops the transfer.
  auto stopped = [&] { return request.cancelled().load(); };
  PackCache::Partial partial;
  std::string error;
  if (!cache.OpenPartial(url, request.version(), &partial, &error)) {
    request.Finish(nullptr, error);
    return;
  }
  if (partial.offset > 0) Log::Info("Resuming the week pack at byte ", partial.offset, ": ", url);
  // Each check on a thread of its own, so that none holds up the transfer or another.
  // The signature is written beside the partial file as soon as it comes: Commit then only
  // renames it.
  SignatureFetch signature(url, settings, request.cancelled(),
                           [this, path = partial.path](const std::string& sig) {
                             cache.StageSignature(path, sig);
                           });
  SignatureWatcher hash(signature, cache);
  ZipStreamCheck archive;
  Sha256Stream file_hash;
  CheckWatcher<ZipStreamCheck> entries(archive);
  CheckWatcher<Sha256Stream> sha(file_hash);
  WatcherThread watcher({&hash, &sha, &entries});
  // The disk keeps up with the transfer, so the sync in Commit finds nothing left to wait for.
  WriteBehind flusher(partial.fd, settings.write_behind_bytes, settings.sync_behind);
  TransferResult result =
      TransferToFile(url, partial.fd, partial.offset, partial.have, settings, request.cancelled(),
                     [&request](float p) { request.SetProgress(p); }, &watcher, &flusher);
  if (!result.error.empty()) {
    TransferFailed(request, &partial, result);
    return;
  }
  // The tail goes to the disk while the hashes catch up; after a failure what still waits
  // is dropped with the threads.
  flusher.Finish();
  watcher.Drain();
  if (!SyncedBehind(request, &partial, flusher)) return;
  // Without a signature the pack was still fetched, so that a missing or unreachable pack
  // tells its own reason; only a pack that came whole is refused for the signature.
  const TransferResult& unsigned_because = signature.Result();
  if (stopped() || !unsigned_because.error.empty()) {
    cache.DropPartial(&partial);
    if (!stopped()) Log::Info("Download failed: ", url, ".sig: ", unsigned_because.detail);
    request.Finish(nullptr, stopped() ? std::string(kCancelled) : SignatureError(unsigned_because));
    return;
  }
  auto pack = cache.Commit(&partial, url, request.version(), PackNameFromAddress(url),
                           signature.Signature(), &error, {hash.check(), &archive, &file_hash});
  if (pack) error.clear();
  else Log::Info("Week pack refused: ", url, ": ", error);
  request.Finish(std::move(pack), std::move(error));
}

CurlDownloadService::CurlDownloadService(std::string cache_folder, TransferSettings settings,
                                         PackTrust trust)
    : impl_(std::make_unique<Impl>(std::move(cache_folder), std::move(settings),
                                   std::move(trust))) {
  impl_->worker = std::thread([impl = impl_.get()] { impl->Loop(); });
}

CurlDownloadService::~CurlDownloadService() {
  {
    std::lock_guard lock(impl_->mu);
    impl_->stop.store(true);
    if (impl_->running) impl_->running->Cancel();
  }
  impl_->wake.notify_all();
  impl_->worker.join();
  for (auto& [thread, request] : impl_->texts) {
    request->cancel.store(true);
    thread.join();
  }
}

std::shared_ptr<DownloadRequest> CurlDownloadService::Refresh(const std::string& url,
                                                              uint32_t version) {
  auto request = std::make_shared<CurlRequest>(url, version, true);
  {
    std::lock_guard lock(impl_->mu);
    impl_->queue.push_back(request);
  }
  impl_->wake.notify_one();
  return request;
}

std::shared_ptr<TextRequest> CurlDownloadService::FetchText(const std::string& url,
                                                            uint64_t max_bytes,
                                                            const std::string& etag) {
  auto request = std::make_shared<CurlTextRequest>();
  std::lock_guard lock(impl_->mu);
  // Threads of answers already taken in are joined here, so they do not pile up.
  std::erase_if(impl_->texts, [](auto& t) {
    if (!t.second->IsDone()) return false;
    t.first.join();
    return true;
  });
  impl_->texts.emplace_back(
      std::thread([request, url, max_bytes, etag, settings = impl_->settings] {
        std::string text;
        TransferResult r = TransferToMemory(url, &text, max_bytes, settings, request->cancel, etag);
        request->Finish(r, std::move(text), url.starts_with("file://"));
      }),
      request);
  return request;
}

std::shared_ptr<DownloadRequest> CurlDownloadService::Fetch(const std::string& url,
                                                            uint32_t version) {
  auto request = std::make_shared<CurlRequest>(url, version);
  {
    std::lock_guard lock(impl_->mu);
    impl_->queue.push_back(request);
  }
  impl_->wake.notify_one();
  return request;
}

void CurlDownloadService::SetCacheCompression(bool on) { impl_->compression.store(on); }
bool CurlDownloadService::CacheCompression() const { return impl_->compression.load(); }
void CurlDownloadService::ClearCache() { impl_->cache.Clear(); }
const std::string& CurlDownloadService::CacheFolder() const { return impl_->cache.Folder(); }
PackCache& CurlDownloadService::Cache() { return impl_->cache; }

}  // namespace brivo
