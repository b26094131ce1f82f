/*
 * Downloads week packs and small text files with Emscripten's fetch, without blocking the caller.
 * A pack request runs one fetch at a time: Get notes the step to run next, and Ended calls it when
 * the answer is in. The steps go from the pack to its signature, then, if the recheck asks for it,
 * to the index and the index's signature, and end in Commit, where the cache decides. Each way out
 * passes through Finish, which sets what the game polls. Text requests are a single fetch steered
 * by an ETag. Pack requests share the service's cache object.
 */
#include "backends/browser/fetch_download.h"

#include <emscripten/fetch.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "engine/log.h"
#include "packs/pack_names.h"

namespace brivo::web {
namespace {

constexpr const char* kCancelled = "The download was cancelled.";
// Compared with the size once the body has arrived. The signature limit serves the pack's
// signature and the index's alike.
constexpr uint64_t kMaxSignatureFile = 4096;
constexpr uint64_t kMaxIndexFile = 64 * 1024;

// One pack: the archive, then its signature, then the cache's checks. Lives until both
// fetches have called back, even when the game drops it earlier.
class FetchRequest : public DownloadRequest, public std::enable_shared_from_this<FetchRequest> {
 public:
  // name_ is worked out from the member url_, not from the moved parameter, which relies on url_
  // being declared before name_.
  FetchRequest(std::shared_ptr<PackCache> cache, std::shared_ptr<const IndexRecheckSource> recheck,
               std::string url, uint32_t version, bool refresh)
      : cache_(std::move(cache)), recheck_(std::move(recheck)), url_(std::move(url)), version_(version),
        name_(PackNameFromAddress(url_)), refresh_(refresh) {}

  bool IsDone() const override { return done_; }
  float Progress() const override { return done_ ? 1.0f : progress_; }
  std::string Error() const override { return error_; }
  std::shared_ptr<WeekPack> Pack() const override { return pack_; }
  bool FromCache() const override { return from_cache_; }
  void Cancel() override {
    // A finished request keeps its result: cancelling it later changes nothing.
    if (done_) return;
    if (emscripten_fetch_t* f = running_) {
      // Closing a running fetch calls its error handler at once; closing_ tells it to stay out.
      closing_ = true;
      running_ = nullptr;
      emscripten_fetch_close(f);
    }
    // Ended returns early under closing_ and so does not release this reference; it is let go here
    // instead. The caller must hold its own, as the lines below still use the members.
    self_.reset();
    cache_->DropPartial(&partial_);
    Finish(nullptr, kCancelled);
  }

  // Call it once the object is owned by a shared_ptr, since Get uses shared_from_this; that is why
  // the constructor does not start the fetch. It can finish the request before returning, from the
  // cache or on an error.
  void Start() {
    std::string dropped;
    // A refresh never takes the cached pack: it stays in use until the new one passed.
    if (refresh_) {
    } else if (auto pack = cache_->OpenCached(url_, version_, name_, &dropped)) {
      from_cache_ = true;
      Finish(std::move(pack), {});
      return;
    }
    // OpenCached leaves a reason here when it gave up a cached pack; on a refresh it is not called
    // and the text stays empty.
    if (!dropped.empty()) Log::Info("Cached week pack dropped, fetching it again: ", dropped);
    std::string error;
    // Opened before the fetch starts, because PackArrived writes to partial_.fd.
    if (!cache_->OpenPartial(url_, version_, &partial_, &error)) {
      Finish(nullptr, error);
      return;
    }
    Get(url_, &FetchRequest::PackArrived);
  }

 private:
  using Step = void (FetchRequest::*)(emscripten_fetch_t*);

  // next_, running_ and self_ have room for one fetch, so call this only when none is running:
  // from Start, or from a step that Ended has called.
  void Get(const std::string& url, Step next, bool revalidate = false) {
    // The index is asked for because it may have changed: the browser's copy must not answer.
    static const char* const kRevalidate[] = {"Cache-Control", "no-cache", nullptr};
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    // The steps read the whole body from f->data, which this flag makes Emscripten fill.
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    if (revalidate) attr.requestHeaders = kRevalidate;
    attr.userData = this;
    // Success and error share one handler, so each step must check the status itself: a 404
    // reaches PackArrived just as a 200 does.
    attr.onsuccess = &FetchRequest::Ended;
    attr.onerror = &FetchRequest::Ended;
    attr.onprogress = &FetchRequest::Progressed;
    next_ = next;
    self_ = shared_from_this();  // until the callback
    running_ = emscripten_fetch(&attr, url.c_str());
  }
  static void Progressed(emscripten_fetch_t* f) {
    auto* r = static_cast<FetchRequest*>(f->userData);
    // Only the pack's own fetch moves the bar, and the last 5% is left for the signature and the
    // checks: 30 of 60 MB shows 0.475. With an unknown total the bar stays where it was.
    if (r->next_ == &FetchRequest::PackArrived && f->totalBytes > 0)
      r->progress_ = 0.95f * static_cast<float>(f->dataOffset + f->numBytes) / static_cast<float>(f->totalBytes);
  }
  static void Ended(emscripten_fetch_t* f) {
    auto* r = static_cast<FetchRequest*>(f->userData);
    if (r->closing_) return;  // Cancel closes it
    // Taken out before the step runs, because the step may call Get, which sets self_ and running_
    // for the next fetch; clearing them afterwards would wipe those. keep holds the object until
    // this function returns, even if the game has dropped it.
    auto keep = std::move(r->self_);
    r->running_ = nullptr;
    (r->*(r->next_))(f);
    // Closed after the step, which still reads f->data. f is the fetch that has ended, not one the
    // step has just started.
    emscripten_fetch_close(f);
  }

  void PackArrived(emscripten_fetch_t* f) {
    if (f->status != 200) {
      cache_->DropPartial(&partial_);
      Log::Info("Download failed: ", url_, ": HTTP status ", f->status);
      Finish(nullptr, f->status == 404 ? "The week pack was not found on the content server."
                                       : "The week pack could not be downloaded (HTTP status " +
                                             std::to_string(f->status) + ").");
      return;
    }
    const char* p = f->data;
    uint64_t left = f->numBytes;
    while (left > 0) {
      // A write may take fewer bytes than asked: with 10 left and 6 written, the loop goes on with
      // the last 4. A result of 0 counts as a failure too, or the loop would never end.
      ssize_t n = ::write(partial_.fd, p, left);
      if (n <= 0) {
        cache_->DropPartial(&partial_);
        Finish(nullptr, "The week pack could not be stored in the browser.");
        return;
      }
      // Only the n bytes really written are added, so the hash matches the file.
      hash_.Add(p, static_cast<size_t>(n));
      p += n;
      left -= static_cast<uint64_t>(n);
    }
    // The signature last: a pack that changed meanwhile fails its check and is not cached.
    Get(url_ + ".sig", &FetchRequest::SignatureArrived);
  }

  void SignatureArrived(emscripten_fetch_t* f) {
    if (f->status != 200 || f->numBytes > kMaxSignatureFile) {
      cache_->DropPartial(&partial_);
      Log::Info("Download failed: ", url_, ".sig: HTTP status ", f->status);
      // Only 404 and 410 are taken to mean that there is no signature; another status, or a file
      // over the limit, is reported as a failed download.
      Finish(nullptr, f->status == 404 || f->status == 410
                          ? "The week pack is not signed (its signature was not found) and was refused."
                          : "The week pack's signature could not be downloaded.");
      return;
    }
    signature_.assign(f->data, static_cast<size_t>(f->numBytes));
    // recheck_ is null when the service was given no wanted function. The index is fetched before
    // Commit, so take has already run when the cache checks the pack.
    if (recheck_ && recheck_->wanted && recheck_->wanted(name_, PackHash())) {
      Get(recheck_->index_url, &FetchRequest::IndexArrived, true);
      return;
    }
    Commit();
  }

  // The index asked for again; whatever comes of it, the pack's own checks decide next.
  void IndexArrived(emscripten_fetch_t* f) {
    if (std::string error = SmallFileError(f, kMaxIndexFile); !error.empty()) {
      // Without an index its signature is not asked for: take gets the reason and two empty texts.
      // After a Cancel during the recheck take is not called, since no further step runs.
      recheck_->take(error, {}, {});
      Commit();
      return;
    }
    // Copied, because Ended closes this fetch before the index's signature arrives.
    index_text_.assign(f->data, static_cast<size_t>(f->numBytes));
    Get(recheck_->signature_url, &FetchRequest::IndexSignatureArrived, true);
  }

  void IndexSignatureArrived(emscripten_fetch_t* f) {
    std::string error = SmallFileError(f, kMaxSignatureFile);
    // When the signature fails, take still gets the index text, but with an error and an empty
    // signature beside it.
    recheck_->take(error, index_text_, error.empty() ? std::string(f->data, static_cast<size_t>(f->numBytes))
                                                      : std::string());
    Commit();
  }

  static std::string SmallFileError(emscripten_fetch_t* f, uint64_t max_bytes) {
    // Status 0 means that no HTTP answer came, so it is sorted out before the other codes.
    if (f->status == 0) return "The content server could not be reached.";
    if (f->status != 200) return "The content server answered HTTP " + std::to_string(f->status) + ".";
    if (f->numBytes > max_bytes) return "The answer was larger than " + std::to_string(max_bytes) + " bytes.";
    return {};
  }

  std::string PackHash() const {
    std::string sha = hash_.Hex();
    // An empty hash from the stream falls back to reading the partial file, so this must be called
    // before Commit or DropPartial.
    return sha.empty() ? FileSha256(partial_.path) : sha;
  }

  void Commit() {
    std::string error;
    PackSeen seen;
    seen.file_hash = &hash_;
    auto pack = cache_->Commit(&partial_, url_, version_, name_, signature_, &error, seen);
    if (!pack) Log::Info("Week pack refused: ", url_, ": ", error);
    // With a pack in hand any text left in error is dropped, so a request that has a pack reports
    // no error.
    if (pack) error.clear();
    Finish(std::move(pack), std::move(error));
  }

  void Finish(std::shared_ptr<WeekPack> pack, std::string error) {
    // The first ending stands; a later call leaves the pack and the error as they are.
    if (done_) return;
    pack_ = std::move(pack);
    error_ = std::move(error);
    done_ = true;
  }

  std::shared_ptr<PackCache> cache_;
  const std::shared_ptr<const IndexRecheckSource> recheck_;
  const std::string url_;
  const uint32_t version_;
  const std::string name_;
  const bool refresh_;
  PackCache::Partial partial_;
  Sha256Stream hash_;  // of the pack's bytes as they were written
  std::string signature_, index_text_;
  emscripten_fetch_t* running_ = nullptr;
  // While a fetch runs the object owns itself through this pointer. Ended or Cancel must clear it,
  // or the request would never be destroyed.
  std::shared_ptr<FetchRequest> self_;
  Step next_ = nullptr;
  bool done_ = false;
  bool from_cache_ = false;
  bool closing_ = false;
  float progress_ = 0;
  std::string error_;
  std::shared_ptr<WeekPack> pack_;
};

// A small file (the pack index, its signature), asked for only when its ETag changed.
class FetchTextRequest : public TextRequest, public std::enable_shared_from_this<FetchTextRequest> {
 public:
  bool IsDone() const override { return done_; }
  std::string Error() const override { return error_; }
  bool Answered() const override { return answered_; }
  bool NotModified() const override { return not_modified_; }
  std::string Text() const override { return text_; }
  std::string Etag() const override { return etag_; }

  void Start(const std::string& url, uint64_t max_bytes, const std::string& etag) {
    max_bytes_ = max_bytes;
    // Kept as a member because Ended needs it again when the server answers 304.
    etag_sent_ = etag;
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    // The browser's own cache would answer 200 from its copy; the ETag decides here.
    const char* headers[] = {"If-None-Match", etag_sent_.c_str(), "Cache-Control", "no-cache", nullptr};
    const char* plain[] = {"Cache-Control", "no-cache", nullptr};
    // Without an ETag from an earlier answer no If-None-Match is sent, and the file is asked for
    // outright.
    attr.requestHeaders = etag_sent_.empty() ? plain : headers;
    attr.userData = this;
    attr.onsuccess = &FetchTextRequest::Ended;
    attr.onerror = &FetchTextRequest::Ended;
    self_ = shared_from_this();  // until the callback
    emscripten_fetch(&attr, url.c_str());
  }

 private:
  static void Ended(emscripten_fetch_t* f) {
    auto* r = static_cast<FetchTextRequest*>(f->userData);
    auto keep = std::move(r->self_);
    // True for any HTTP status, errors included: it tells a server that refused from one that was
    // not reached.
    r->answered_ = f->status != 0;
    // Text stays empty here, so the caller goes on with the copy it has, under the same ETag. A
    // 304 to a request that sent no ETag falls through to the error below.
    if (f->status == 304 && !r->etag_sent_.empty()) {
      r->not_modified_ = true;
      r->etag_ = r->etag_sent_;
    } else if (f->status == 200 && f->numBytes <= r->max_bytes_) {
      r->text_.assign(f->data, static_cast<size_t>(f->numBytes));
      size_t size = emscripten_fetch_get_response_headers_length(f);
      // The extra byte leaves room for the terminating zero. Zeros left at the end hold no colon,
      // so HeaderValue skips them.
      std::string headers(size + 1, '\0');
      emscripten_fetch_get_response_headers(f, headers.data(), headers.size());
      r->etag_ = HeaderValue(headers, "etag");
    } else {
      r->error_ = f->status == 0 ? "The content server could not be reached."
                                 : "The content server answered HTTP " + std::to_string(f->status) + ".";
    }
    r->done_ = true;
    emscripten_fetch_close(f);
  }
  // The value of one header in "Name: value\r\n" lines, names in any case.
  static std::string HeaderValue(const std::string& headers, const std::string& lower_name) {
    // lower_name must be given in lower case, as only the header's side is converted. The line
    // 'ETag: "a1"' with its line end gives "a1", quotes kept, and a missing header gives an empty
    // string.
    size_t start = 0;
    while (start < headers.size()) {
      size_t end = headers.find('\n', start);
      // A last line without a line break runs to the end of the text.
      if (end == std::string::npos) end = headers.size();
      std::string line = headers.substr(start, end - start);
      start = end + 1;
      // Split at the first colon, so a value with colons of its own stays whole.
      size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string name = line.substr(0, colon);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (name != lower_name) continue;
      std::string value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
      while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
      return value;
    }
    return {};
  }

  std::shared_ptr<FetchTextRequest> self_;
  uint64_t max_bytes_ = 0;
  std::string etag_sent_, error_, text_, etag_;
  bool done_ = false, answered_ = false, not_modified_ = false;
};

}  // namespace

// Without a wanted function recheck_ stays null, which turns the index recheck off for all
// requests of this service.
FetchDownloadService::FetchDownloadService(std::string cache_folder, PackTrust trust,
                                           IndexRecheckSource recheck)
    : cache_(std::make_shared<PackCache>(std::move(cache_folder), std::move(trust))),
      recheck_(recheck.wanted ? std::make_shared<const IndexRecheckSource>(std::move(recheck)) : nullptr) {}

FetchDownloadService::~FetchDownloadService() = default;

// The request shares the cache and the recheck, so it can outlive this service. It may be done
// already when returned.
std::shared_ptr<DownloadRequest> FetchDownloadService::Fetch(const std::string& url, uint32_t version) {
  auto r = std::make_shared<FetchRequest>(cache_, recheck_, url, version, false);
  r->Start();
  return r;
}

std::shared_ptr<DownloadRequest> FetchDownloadService::Refresh(const std::string& url, uint32_t version) {
  auto r = std::make_shared<FetchRequest>(cache_, recheck_, url, version, true);
  r->Start();
  return r;
}

std::shared_ptr<TextRequest> FetchDownloadService::FetchText(const std::string& url, uint64_t max_bytes,
                                                            const std::string& etag) {
  auto r = std::make_shared<FetchTextRequest>();
  r->Start(url, max_bytes, etag);
  return r;
}

void FetchDownloadService::ClearCache() { cache_->Clear(); }

const std::string& FetchDownloadService::CacheFolder() const { return cache_->Folder(); }

}  // namespace brivo::web
