/*
 * Runs one download through libcurl, into an open file or a string, and turns its end into a
 * TransferResult with a text for the user, a detail and a kind of failure. The two entry points
 * fill a Sink, the state shared by the curl callbacks and the loop around them, and hand it to
 * Run. Run makes a fresh Hop per request and follows redirects itself, while Perform drives curl
 * and Pace watches speed and time. OnHeader gathers an Answer, Decide settles where the body goes,
 * and OnBody stores it; Decide must come before the first stored byte.
 */
#include "backends/curl/curl_transfer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "backends/curl/write_behind.h"
#include "engine/log.h"

namespace brivo {
namespace {

using Clock = std::chrono::steady_clock;

// Run counts hops from 0 and fails above this, so a transfer makes at most six requests in a row:
// the first and five after redirects.
constexpr int kMaxRedirects = 5;
// The longest wait between two looks at the cancel flag and the guards; traffic on the connection
// ends the wait sooner.
constexpr int kPollMilliseconds = 50;

std::string Lower(std::string_view s) {
  std::string out;
  // tolower is undefined for negative values other than EOF, so a char above 127 has to pass
  // through unsigned char first.
  for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

std::optional<uint64_t> ParseNumber(std::string_view s) {
  // Nineteen digits at most: 9999999999999999999 still fits in 64 bits, so the loop below cannot
  // overflow. A sign, a space or an empty text gives nullopt rather than 0.
  if (s.empty() || s.size() > 19) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  return v;
}

// What one answer said in its headers.
struct Answer {
  // Stays 0 when no HTTP status line came, as for a file address. Decide and Answered take 0 as a
  // whole answer.
  long status = 0;
  bool headers_done = false;
  Validators validators;
  bool accept_ranges = false;
  std::optional<uint64_t> content_length;
  bool has_range = false;
  uint64_t range_start = 0;
  uint64_t range_total = 0;  // 0: not given ("*")
};

// "bytes 100-999/1000"
bool ParseContentRange(std::string_view v, Answer* a) {
  if (!v.starts_with("bytes ")) return false;
  v.remove_prefix(6);
  auto dash = v.find('-'), slash = v.find('/');
  if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) return false;
  auto start = ParseNumber(v.substr(0, dash));
  if (!start) return false;
  a->range_start = *start;
  std::string_view total = v.substr(slash + 1);
  if (total != "*") {
    auto t = ParseNumber(total);
    if (!t) return false;
    a->range_total = *t;
  }
  // Set last, so a value that fails halfway leaves has_range false even when range_start was
  // already stored. Decide looks at has_range before it uses the start.
  a->has_range = true;
  return true;
}

// Everything one transfer knows, kept across its redirects and a restart. The body goes either to
// fd or, when memory is set, to that string. The place in the whole file is offset + written, and
// the pointers are borrowed, so what they point to must outlive Run.
struct Sink {
  int fd = -1;
  std::string* memory = nullptr;
  uint64_t max_bytes = 0;
  uint64_t offset = 0;  // bytes kept from before this answer
  Validators have;
  std::string if_none_match;  // a small file asked for only when it changed
  const TransferSettings* settings = nullptr;
  const std::function<void(float)>* progress = nullptr;
  TransferWatcher* watcher = nullptr;
  CURL* curl = nullptr;
  WriteBehind* write_behind = nullptr;
  uint64_t behind = 0;  // the file's bytes up to here are on their way to the disk

  Answer answer;
  bool decided = false;
  bool discard = false;  // a redirect's body
  uint64_t written = 0;   // body bytes of this answer kept
  // Header bytes count too, and NewAnswer leaves this alone, because Pace works with differences
  // of a number that only grows.
  uint64_t received = 0;  // every byte that came, for the rate floor
  uint64_t total = 0;     // the whole file's size when announced

  int write_errno = 0;
  bool too_large = false;
  bool no_room = false;
  bool range_mismatch = false;
  // Filled together with no_room: need includes the safety margin, so it is larger than the bytes
  // still to come.
  uint64_t need = 0, free = 0;

  // Forgets what belongs to one answer but keeps offset, have and received, which belong to the
  // transfer. It runs at the start of a hop and again at each status line, since an interim or
  // proxy answer can come before the real one.
  void NewAnswer() {
    answer = Answer{};
    decided = discard = false;
    written = 0;
  }
};

uint64_t FreeSpace(const Sink& sink) {
  if (sink.settings->free_space) return sink.settings->free_space(sink.fd);
  struct statvfs st;
  // With the largest value the room check in Decide passes, and a disk that is really full shows
  // up later as a failed write.
  if (::fstatvfs(sink.fd, &st) != 0) return UINT64_MAX;  // unknown: let the write tell
  // f_bavail counts the blocks an ordinary user may take, without those reserved for root.
  return static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
}

bool SameVersion(const Validators& have, const Validators& got) {
  // A stored ETag decides alone; Last-Modified counts only when no ETag was kept. With neither
  // stored the answer is false, so bytes of unknown origin are not continued.
  if (!have.etag.empty()) return have.etag == got.etag;
  return !have.last_modified.empty() && have.last_modified == got.last_modified;
}

// Empties the target and makes the watcher and the write-behind begin again, so that a hash or a
// sync mark cannot cover bytes that are gone. It leaves sink.offset as it is: a caller that goes
// on from here must have set it to 0 or do so next.
bool Rewind(Sink& sink) {
  if (sink.fd < 0) {
    if (sink.memory) sink.memory->clear();
    return true;
  }
  if (sink.watcher) sink.watcher->Restart();
  if (sink.write_behind) sink.write_behind->Restart();
  sink.behind = 0;
  if (::ftruncate(sink.fd, 0) != 0 || ::lseek(sink.fd, 0, SEEK_SET) != 0) {
    sink.write_errno = errno;
    return false;
  }
  return true;
}

// The watcher sees the bytes a resumed file already holds before any that arrive.
bool ShowKept(Sink& sink) {
  if (!sink.watcher || sink.offset == 0) return true;
  // Read in pieces of 1 MiB, so a large partial file is not held in memory. pread leaves the file
  // position where it is.
  std::vector<char> chunk(1 << 20);
  for (uint64_t at = 0; at < sink.offset;) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(chunk.size(), sink.offset - at));
    ssize_t n = ::pread(sink.fd, chunk.data(), want, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    // 0 means the file is shorter than offset claims. The watcher may have seen some bytes by
    // then; TransferToFile answers false with a Rewind, which restarts it.
    if (n <= 0) return false;
    sink.watcher->Add(chunk.data(), static_cast<size_t>(n));
    at += static_cast<uint64_t>(n);
  }
  return true;
}

// Writes the whole block, since write may take only part of it or be interrupted by a signal. The
// watcher gets the block only after it is fully written, so it does not run ahead of the file.
bool WriteAll(Sink& sink, const char* data, size_t total) {
  size_t done = 0;
  while (done < total) {
    ssize_t w = ::write(sink.fd, data + done, total - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // A write that takes nothing sets no errno, so EIO stands in and SaveErrorText has a reason
      // to work with.
      sink.write_errno = w < 0 ? errno : EIO;
      return false;
    }
    done += static_cast<size_t>(w);
  }
  if (sink.watcher) sink.watcher->Add(data, total);
  // Start the disk on what came so far (without waiting): dirty pages never pile up to where
  // the system holds the writer back, and a sync behind finds them on their way.
  const uint64_t end = sink.offset + sink.written + total;
  const uint64_t step = sink.settings->write_behind_bytes;
  // With a step of 1000, behind at 2000 and end at 3100, the range from 2000 to 3100 is started
  // and behind moves to 3100. After a resume behind begins at 0, so the first start takes in the
  // kept bytes as well.
  if (step > 0 && end - sink.behind >= step) {
    ::sync_file_range(sink.fd, static_cast<off_t>(sink.behind),
                      static_cast<off_t>(end - sink.behind), SYNC_FILE_RANGE_WRITE);
    sink.behind = end;
  }
  // end already includes this block, although OnBody adds it to written only after this method
  // returns.
  if (sink.write_behind) sink.write_behind->Written(end);
  return true;
}

// Once the answer's headers are in: where its body goes, and whether there is room.
bool Decide(Sink& sink) {
  // Set before the checks, so neither OnBody nor Run decides a second time for the same answer.
  sink.decided = true;
  const Answer& a = sink.answer;
  // The body of a 3xx answer is skipped without touching the target, so the kept bytes are still
  // there for the request that follows.
  if (a.status >= 300 && a.status < 400) {
    sink.discard = true;
    return true;
  }
  if (a.status == 206) {
    // A part is taken only if it begins exactly where the kept bytes end and is of the same
    // version. With offset 500, "bytes 500-999/1000" fits; a part from 400, or one that was not
    // asked for, would garble the file.
    if (sink.offset == 0 || !a.has_range || a.range_start != sink.offset ||
        !SameVersion(sink.have, a.validators)) {
      sink.range_mismatch = true;
      return false;
    }
    sink.total = a.range_total;
  } else {
    // A whole answer: a changed pack, or a server that ignores ranges. Start again.
    if (sink.offset > 0) {
      // Without this the whole pack would be written behind the old bytes, and a shorter new
      // version would keep the tail of the old one.
      if (!Rewind(sink)) return false;
      sink.offset = 0;
    }
    sink.total = 0;
    if (a.content_length) {
      sink.total = *a.content_length;
    } else if (a.status == 0) {
      // Without an HTTP status curl is asked for the size; it gives -1 when it does not know, and
      // total then stays 0, which means unknown.
      curl_off_t length = -1;
      curl_easy_getinfo(sink.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
      if (length > 0) sink.total = static_cast<uint64_t>(length);
    }
  }
  // Refuses on the announced size before anything is stored. When no size is announced, the count
  // in OnBody is what holds the limit.
  if (sink.total > sink.max_bytes) {
    sink.too_large = true;
    return false;
  }
  if (sink.fd >= 0 && sink.total > sink.offset) {
    uint64_t need = sink.total - sink.offset;
    uint64_t free = FreeSpace(sink);
    // The first test keeps the subtraction from wrapping below zero. For example, with 600 bytes
    // to come, 650 free and a margin of 100, only 50 would be left, so it is refused and need is
    // reported as 700.
    if (free < need || free - need < sink.settings->space_margin_bytes) {
      sink.no_room = true;
      sink.need = need + sink.settings->space_margin_bytes;
      sink.free = free;
      return false;
    }
  }
  // Puts the next write right behind the kept bytes, wherever the caller left the file position.
  if (sink.fd >= 0 && ::lseek(sink.fd, static_cast<off_t>(sink.offset), SEEK_SET) < 0) {
    sink.write_errno = errno;
    return false;
  }
  return true;
}

// curl calls this once per header line. Returning anything but n makes it end the transfer with
// CURLE_WRITE_ERROR; the flags in the sink then tell ErrorText why.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  size_t n = size * count;
  std::string_view line(data, n);
  sink->received += n;
  if (line.starts_with("HTTP/")) {
    sink->NewAnswer();
    auto space = line.find(' ');
    if (space != std::string_view::npos) {
      // Takes the three characters after the first space, so "HTTP/1.1 206 Partial Content" and
      // "HTTP/2 206" both give 206.
      auto code = ParseNumber(line.substr(space + 1, 3));
      sink->answer.status = code ? static_cast<long>(*code) : 0;
    }
    return n;
  }
  std::string text = Trim(line);
  if (text.empty()) {
    // The blank line after a 1xx answer ends only that answer; the final status line is still to
    // come, so nothing is decided yet.
    if (sink->answer.status >= 100 && sink->answer.status < 200) return n;  // interim answer
    sink->answer.headers_done = true;
    // Deciding here stops a pack that is too large or has no room before its body is sent. Status
    // 0 is left to OnBody, or to Run when no body comes.
    if (sink->answer.status >= 200 && sink->answer.status < 400 && !Decide(*sink)) return 0;
    return n;
  }
  auto colon = text.find(':');
  if (colon == std::string::npos) return n;
  std::string name = Lower(text.substr(0, colon));
  std::string value = Trim(std::string_view(text).substr(colon + 1));
  Answer& a = sink->answer;
  // The name was put in lower case because HTTP header names ignore case. A length that is not a
  // plain number leaves content_length empty, which counts as not announced.
  if (name == "etag") a.validators.etag = value;
  else if (name == "last-modified") a.validators.last_modified = value;
  else if (name == "accept-ranges") a.accept_ranges = Lower(value) == "bytes";
  else if (name == "content-length") a.content_length = ParseNumber(value);
  else if (name == "content-range") ParseContentRange(value, &a);
  return n;
}

// Returning less than the given size makes curl stop with CURLE_WRITE_ERROR, so each refusal
// returns 0 with its reason already in the sink.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  size_t total = size * count;
  sink->received += total;
  if (!sink->decided && !Decide(*sink)) return 0;
  if (sink->discard) return total;
  // Checked before the block is stored, and with the kept bytes counted in. A pack of exactly
  // max_bytes still passes.
  if (sink->offset + sink->written + total > sink->max_bytes) {
    sink->too_large = true;
    return 0;
  }
  if (sink->memory) sink->memory->append(data, total);
  else if (!WriteAll(*sink, data, total)) return 0;
  sink->written += total;
  // Without a known total there is no share to report. A resumed pack starts from what it holds:
  // 400 kept and 100 new of 1000 bytes reports 0.5.
  if (sink->total > 0 && sink->progress && *sink->progress) {
    double share = static_cast<double>(sink->offset + sink->written) /
                   static_cast<double>(sink->total);
    (*sink->progress)(static_cast<float>(share > 1.0 ? 1.0 : share));
  }
  return total;
}

}  // namespace

// Takes an errno. A full disk and a used-up quota are told apart from other write errors because
// the user can do something about them.
std::string SaveErrorText(int err) {
  if (err == ENOSPC || err == EDQUOT)
    return "The week pack could not be saved on this device (the storage is full).";
  return "The week pack could not be saved on this device (writing the cache failed).";
}

namespace {

std::string HttpErrorText(long code) {
  if (code == 404 || code == 410) return "The week pack was not found on the server (404).";
  if (code >= 500)
    return Cat("The content server had a problem (HTTP ", code, "). Please try again later.");
  return Cat("The content server refused to send the week pack (HTTP ", code, ").");
}

constexpr const char* kTooLarge = "The week pack is far larger than any week pack and was refused.";
constexpr const char* kRefusedRedirect =
    "The content server sent the download to an address this app does not follow "
    "(redirect refused).";
constexpr const char* kNoAnswer = "The content server did not answer in time.";
constexpr const char* kStalled =
    "The download stalled (no data arrived for a while) and was stopped.";
constexpr const char* kNoRoom = "There is not enough free space on this device for the week pack.";

std::string ErrorText(CURLcode code, const Sink& sink) {
  switch (code) {
    case CURLE_HTTP_RETURNED_ERROR: return HttpErrorText(sink.answer.status);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "The content server could not be found. Please check the internet connection.";
    case CURLE_COULDNT_CONNECT:
      return "Could not connect to the content server (the connection was refused).";
    case CURLE_OPERATION_TIMEDOUT: return kNoAnswer;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      return "The secure connection to the content server failed (its certificate could not "
             "be verified).";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_USE_SSL_FAILED:
      return "The secure connection to the content server could not be set up.";
    case CURLE_PARTIAL_FILE:
      return "The download was cut off before the whole week pack arrived.";
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
      return "The connection to the content server was lost during the download.";
    case CURLE_FILE_COULDNT_READ_FILE: return "The week pack was not found in the content folder.";
    case CURLE_UNSUPPORTED_PROTOCOL: return kRefusedRedirect;
    case CURLE_URL_MALFORMAT: return "The content address is not valid.";
    case CURLE_FILESIZE_EXCEEDED: return kTooLarge;
    // curl gives this one code whenever a callback refuses data, so the flags set by Decide and
    // OnBody are asked first. With none of them set, it was the file itself, and write_errno says
    // how.
    case CURLE_WRITE_ERROR:
      if (sink.too_large) return kTooLarge;
      if (sink.no_room) return kNoRoom;
      if (sink.range_mismatch)
        return "The content server sent a part of the week pack that was not asked for.";
      return SaveErrorText(sink.write_errno);
    case CURLE_ABORTED_BY_CALLBACK: return "The download was cancelled.";
    default: return Cat("The download failed (", curl_easy_strerror(code), ").");
  }
}

void GlobalInit() {
  // Set up once for the process, whichever thread starts the first transfer; the others wait until
  // it is done.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}


struct UrlParts {
  std::string scheme, host, port;
};

std::optional<UrlParts> Parse(const std::string& url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), &curl_url_cleanup);
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
  UrlParts parts;
  auto get = [&](CURLUPart part, std::string* out, unsigned flags) {
    char* v = nullptr;
    if (curl_url_get(u.get(), part, &v, flags) == CURLUE_OK && v) *out = Lower(v);
    curl_free(v);
  };
  get(CURLUPART_SCHEME, &parts.scheme, 0);
  get(CURLUPART_HOST, &parts.host, 0);
  get(CURLUPART_PORT, &parts.port, CURLU_DEFAULT_PORT);
  return parts;
}

// Empty when the redirect may be followed, else why not.
std::string RedirectRefusal(const std::string& from, const std::string& to) {
  auto a = Parse(from), b = Parse(to);
  if (!a || !b || (b->scheme != "http" && b->scheme != "https")) return kRefusedRedirect;
  if (a->scheme == "https" && b->scheme != "https")
    return "The content server sent the download from a secure address to an insecure one "
           "(redirect refused).";
  if ((a->host != b->host || a->port != b->port) && b->scheme != "https")
    return "The content server sent the download to another server without a secure "
           "connection (redirect refused).";
  return {};
}

enum class Stop { None, Cancelled, NoAnswer, Stalled, TooSlow, TooLong };

// For ends that a later try cannot pick up from: the kind is Other, and neither size nor
// validators are filled in.
TransferResult Fail(std::string error, std::string detail, long status = 0) {
  TransferResult r;
  r.error = std::move(error);
  r.detail = std::move(detail);
  r.failure = TransferFailure::Other;
  r.http_status = status;
  return r;
}

std::string Rate(uint64_t bytes_per_second) {
  // 2048 reads "2 KiB/s" while 1500 reads "1500 bytes/s", so the figure shown is exact.
  if (bytes_per_second >= 1024 && bytes_per_second % 1024 == 0)
    return Cat(bytes_per_second / 1024, " KiB/s");
  return Cat(bytes_per_second, " bytes/s");
}

// The guards of a request, checked at every poll: the rate floor over its window, and the
// limit on the whole transfer (started at its first request).
class Pace {
 public:
  // Made anew for each request, so its window starts with that request, while started comes from
  // Run and spans the whole transfer. received is the count so far; bytes of earlier requests thus
  // do not help this one over the floor.
  Pace(const TransferSettings& settings, Clock::time_point started, uint64_t received)
      : settings_(settings),
        window_(settings.floor_window_seconds),
        started_(started),
        hop_start_(Clock::now()),
        last_byte_(hop_start_),
        samples_{{hop_start_, received}} {}

  Stop Check(const Sink& sink, Clock::time_point now) {
    if (sink.received != samples_.back().second) last_byte_ = now;
    // The front is kept as the newest sample that is at least one window old. With a window of 10
    // s and samples at 0, 4 and 9 s, a check at 15 s drops the one at 0 and measures from 4.
    samples_.emplace_back(now, sink.received);
    while (samples_.size() > 2 && samples_[1].first <= now - window_) samples_.pop_front();
    // A request is not judged before it has run for one full window, so a slow start is not
    // punished. A floor of 1000 bytes/s over 10 s then asks for 10000 bytes.
    if (now - hop_start_ >= window_) {
      uint64_t came = sink.received - samples_.front().second;
      double floor =
          static_cast<double>(settings_.floor_bytes_per_second) * settings_.floor_window_seconds;
      if (static_cast<double>(came) < floor) {
        // Quiet for half the window: stalled rather than slow.
        return !sink.answer.headers_done && sink.received == 0 ? Stop::NoAnswer
               : now - last_byte_ >= window_ / 2               ? Stop::Stalled
                                                               : Stop::TooSlow;
      }
    }
    // Without an announced size the limit grows with what has arrived. For a base of 60 s, a rate
    // of 1000 bytes/s and 600000 bytes it is 660 s. A rate of 0 is taken as 1, so the division
    // stays valid.
    uint64_t size = sink.total > 0 ? sink.total : sink.offset + sink.written;
    uint64_t rate = settings_.limit_bytes_per_second ? settings_.limit_bytes_per_second : 1;
    double limit = settings_.limit_base_seconds + static_cast<double>(size) / static_cast<double>(rate);
    if (std::chrono::duration<double>(now - started_).count() > limit) return Stop::TooLong;
    return Stop::None;
  }

 private:
  const TransferSettings& settings_;
  const std::chrono::duration<double> window_;
  // The order of these members matters: they are set up as declared, and last_byte_ and samples_
  // are built from hop_start_.
  const Clock::time_point started_, hop_start_;
  Clock::time_point last_byte_;
  std::deque<std::pair<Clock::time_point, uint64_t>> samples_;
};

// Runs one request on a multi handle so that cancel, the rate floor and the overall limit
// are checked every poll, whatever the server does.
CURLcode Perform(CURL* c, Sink& sink, const TransferSettings& settings,
                 const std::atomic<bool>& cancel, Clock::time_point started, Stop* stop) {
  std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(), &curl_multi_cleanup);
  if (!multi) return CURLE_OUT_OF_MEMORY;
  curl_multi_add_handle(multi.get(), c);
  Pace pace(settings, started, sink.received);
  CURLcode result = CURLE_OK;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    // Nothing runs any more, so the transfer has ended, well or not; its own result comes only
    // through the message queue. *stop is still None here, because any other value leaves the
    // loop.
    if (!running) {
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left))
        if (msg->msg == CURLMSG_DONE) result = msg->data.result;
      break;
    }
    *stop = cancel.load() ? Stop::Cancelled : pace.Check(sink, Clock::now());
    if (*stop != Stop::None) break;
    curl_multi_poll(multi.get(), nullptr, 0, kPollMilliseconds, nullptr);
  }
  // Taken out before the multi handle is cleaned up and before the Hop frees the easy handle.
  // After a stop this breaks the transfer off and result is still CURLE_OK, so the caller must go
  // by *stop.
  curl_multi_remove_handle(multi.get(), c);
  return result;
}

using EasyPtr = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using ListPtr = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// One request of a transfer: the first, or one after a redirect.
struct Hop {
  // curl keeps pointers to the header list and the detail buffer instead of copying them, so both
  // live next to the handle and as long as the request.
  EasyPtr easy{nullptr, &curl_easy_cleanup};
  ListPtr headers{nullptr, &curl_slist_free_all};
  char detail[CURL_ERROR_SIZE] = {};
};

// The validator the server must still have for the rest of a partial file.
const std::string& RangeTag(const Validators& have) {
  // If-Range needs a strong validator. An ETag that begins with W/ is weak and cannot vouch for
  // the exact bytes, so Last-Modified is used in its place.
  return have.etag.empty() || have.etag.starts_with("W/") ? have.last_modified : have.etag;
}

void SetOptions(Hop& h, const std::string& url, int hop, Sink& sink,
                const TransferSettings& settings) {
  CURL* c = h.easy.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, h.detail);
  // Keeps curl from using signals for its timeouts, which would disturb a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // Only the first request may read a local file; a server cannot lead the transfer to one by a
  // redirect.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, hop == 0 ? "http,https,file" : "http,https");
  // Run follows redirects itself, so that RedirectRefusal sees the target before any request goes
  // there.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 asks that the certificate carries the name of the host; together with the line above, both
  // its chain and its name are checked.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, settings.ca_file.c_str());
  // A status of 400 or more ends as CURLE_HTTP_RETURNED_ERROR, so the error page does not land in
  // the pack.
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, settings.connect_timeout_seconds);
  // curl compares this with the length of the one answer. For a resumed pack that is only the
  // rest, so Decide and OnBody also check the size with the kept bytes.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.max_bytes));
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, settings.buffer_bytes);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "brivo/1");
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &sink);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
}

// A fresh request for url; a failure when it cannot be made.
std::optional<TransferResult> StartHop(Hop& h, const std::string& url, int hop, Sink& sink,
                                       const TransferSettings& settings) {
  h.easy.reset(curl_easy_init());
  if (!h.easy) return Fail("The download could not be started.", "curl_easy_init failed");
  sink.curl = h.easy.get();
  // A request that fails before its status line would otherwise still show the status of the
  // redirect before it.
  sink.NewAnswer();
  const bool is_file = Lower(url.substr(0, 7)) == "file://";
  // A local file has no ranges: it is read whole.
  if (is_file && sink.offset > 0 && !Rewind(sink))
    return Fail(SaveErrorText(sink.write_errno), "rewind");
  if (is_file) sink.offset = 0;
  SetOptions(h, url, hop, sink, settings);
  if (sink.offset > 0) {
    // With 500 bytes kept this is "500-", everything from byte 500 on. curl copies the text, so
    // the local string may go.
    std::string range = Cat(sink.offset, "-");
    curl_easy_setopt(h.easy.get(), CURLOPT_RANGE, range.c_str());
    // The server sends the rest only of the same version; anything else comes whole.
    h.headers.reset(curl_slist_append(nullptr, ("If-Range: " + RangeTag(sink.have)).c_str()));
    curl_easy_setopt(h.easy.get(), CURLOPT_HTTPHEADER, h.headers.get());
  }
  // This replaces the header list set above, which does no harm: only TransferToMemory gives an
  // ETag, and its offset stays 0.
  if (!sink.if_none_match.empty() && !is_file) {
    h.headers.reset(curl_slist_append(nullptr, ("If-None-Match: " + sink.if_none_match).c_str()));
    curl_easy_setopt(h.easy.get(), CURLOPT_HTTPHEADER, h.headers.get());
  }
  return std::nullopt;
}

// The partial file belongs to another version when the server will not continue it.
bool OtherVersion(const Sink& sink, CURLcode code) {
  // 416 says the range asked for lies outside the server's file, for instance when the kept bytes
  // already reach its end or beyond.
  return sink.range_mismatch ||
         (code == CURLE_HTTP_RETURNED_ERROR && sink.answer.status == 416 && sink.offset > 0);
}

bool StartOver(Sink& sink) {
  if (!Rewind(sink)) return false;
  // With offset 0 the next request asks for no range, and with the mismatch flag cleared its
  // outcome is judged on its own.
  sink.offset = 0;
  sink.have = {};
  sink.range_mismatch = false;
  return true;
}

// What every outcome of an answer carries.
TransferResult Outcome(const Sink& sink) {
  TransferResult r;
  r.http_status = sink.answer.status;
  r.validators = sink.answer.validators;
  // Kept and new bytes together, which is the size of the file. The validators are those of the
  // last answer, the ones a later resume has to match.
  r.size = sink.offset + sink.written;
  return r;
}

// Whether the bytes so far can be continued by a later try.
bool Resumable(const Sink& sink) {
  // A later try needs some bytes, a validator to name their version, and a sign that the server
  // does ranges: either it said so or it has just sent a 206. Status 0 never qualifies.
  const Answer& a = sink.answer;
  bool whole = a.status == 200 || a.status == 206;
  return whole && !a.validators.empty() && (a.accept_ranges || a.status == 206) &&
         sink.offset + sink.written > 0;
}

std::string StopText(Stop stop, const TransferSettings& settings) {
  switch (stop) {
    case Stop::Cancelled: return "The download was cancelled.";
    case Stop::NoAnswer: return kNoAnswer;
    case Stop::Stalled: return kStalled;
    case Stop::TooSlow:
      return Cat("The download was too slow (under ", Rate(settings.floor_bytes_per_second),
                 " for ", settings.floor_window_seconds,
                 " s) and was stopped. Please try again on a better connection.");
    case Stop::TooLong:
      return "The download took too long and was stopped. Please try again on a better "
             "connection.";
    case Stop::None: break;
  }
  return {};
}

// Stopped by this side: cancelled, or a guard of Perform.
TransferResult Stopped(Stop stop, const Sink& sink, const TransferSettings& settings) {
  TransferResult r = Outcome(sink);
  r.error = StopText(stop, settings);
  r.detail = Cat(r.error, " (", sink.offset + sink.written, " bytes on disk)");
  // A cancel keeps its own kind even if the bytes could be continued; for the guards Resumable
  // decides.
  if (stop == Stop::Cancelled) r.failure = TransferFailure::Cancelled;
  else r.failure = Resumable(sink) ? TransferFailure::Resumable : TransferFailure::Other;
  return r;
}

// Failed on curl's side (the connection, the server, or the sink refusing the body).
TransferResult CurlFailed(CURLcode code, const Sink& sink, const char* detail) {
  TransferResult r = Outcome(sink);
  r.error = ErrorText(code, sink);
  // curl does not fill the error buffer for every failure, so its general text for the code steps
  // in.
  r.detail = detail[0] ? detail : curl_easy_strerror(code);
  r.failure = TransferFailure::Other;
  // Asked before the code, because curl reports a lack of room only as a refused write.
  if (sink.no_room) {
    r.failure = TransferFailure::NoRoom;
    r.need_bytes = sink.need;
    r.free_bytes = sink.free;
    r.detail = Cat("need ", sink.need, " bytes, free ", sink.free, " bytes");
  } else if (code == CURLE_PARTIAL_FILE || code == CURLE_RECV_ERROR ||
             code == CURLE_GOT_NOTHING || code == CURLE_OPERATION_TIMEDOUT) {
    if (Resumable(sink)) r.failure = TransferFailure::Resumable;
  }
  return r;
}

bool IsRedirect(const Sink& sink) {
  const long status = sink.answer.status;
  // 304 is the good answer to a request with If-None-Match. Without one it goes on to Redirect,
  // which fails it for want of a location.
  if (status == 304 && !sink.if_none_match.empty()) return false;  // unchanged
  return status >= 300 && status < 400;
}

// Where a redirect leads, into *url; a failure when it may not be followed.
std::optional<TransferResult> Redirect(CURL* c, const Sink& sink, std::string* url) {
  const long status = sink.answer.status;
  char* next = nullptr;
  // curl has already made a relative Location into a full address. The text belongs to the handle,
  // so it is copied into target before the Hop ends.
  curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &next);
  if (!next)
    return Fail(Cat("The content server gave an unexpected answer (HTTP ", status, ")."),
                "redirect without a location", status);
  std::string target = next;
  if (std::string why = RedirectRefusal(*url, target); !why.empty())
    return Fail(why, Cat(*url, " -> ", target), status);
  *url = std::move(target);
  return std::nullopt;
}

// A final answer that came whole: the body must be what the server said it would be.
TransferResult Answered(const Sink& sink) {
  TransferResult r = Outcome(sink);
  const Answer& a = sink.answer;
  if (a.status == 304) return r;  // unchanged since the ETag given
  if (a.status != 0 && a.status != 200 && a.status != 206) {
    r.error = Cat("The content server gave an unexpected answer (HTTP ", a.status, ").");
    r.detail = Cat("status ", a.status);
    r.failure = TransferFailure::Other;
    return r;
  }
  // 0 means no length is known and the check is skipped. For a resumed pack the whole is compared:
  // 400 kept and 600 new bytes meet a range total of 1000.
  uint64_t expect = sink.total;
  if (a.status == 200 && a.content_length) expect = *a.content_length;
  if (expect > 0 && r.size != expect) {
    r.error = Cat("The week pack arrived with the wrong length (", r.size, " of ", expect,
                  " bytes).");
    r.detail = "length mismatch";
    r.failure = TransferFailure::Other;
  }
  return r;
}

TransferResult Run(const std::string& start_url, Sink& sink, const TransferSettings& settings,
                   const std::atomic<bool>& cancel) {
  if (!IsFetchableAddress(start_url))
    return Fail("The content address is not supported (only https, http and file addresses).",
                start_url);
  GlobalInit();
  // Taken once before the loop, so redirects and a restart all use up the same time limit.
  const Clock::time_point started = Clock::now();
  std::string url = start_url;
  bool restarted = false;
  for (int hop = 0;; ++hop) {
    if (hop > kMaxRedirects)
      return Fail("The content server redirected the download too many times.", url);
    Hop h;
    if (auto failed = StartHop(h, url, hop, sink, settings)) return *failed;
    Stop stop = Stop::None;
    CURLcode code = Perform(h.easy.get(), sink, settings, cancel, started, &stop);
    const long status = sink.answer.status;
    // A whole answer with an empty body: nothing of the old bytes may stay.
    if (stop == Stop::None && code == CURLE_OK && !sink.decided && (status == 200 || status == 0) &&
        !Decide(sink))
      code = CURLE_WRITE_ERROR;
    // Must come before the error check below: a mismatch arrives as a write error and a 416 as an
    // HTTP error, and both would be reported as failures. restarted lets this happen once, so a
    // server that keeps giving wrong parts cannot hold the loop.
    if (!restarted && OtherVersion(sink, code)) {
      // The partial file belongs to another version: start the whole pack again, once.
      restarted = true;
      if (!StartOver(sink)) return Fail(SaveErrorText(sink.write_errno), "rewind");
      url = start_url;
      // The loop adds one, so the next request is hop 0 again: the redirects are counted anew from
      // the first address.
      hop = -1;
      continue;
    }
    // Looked at before code, which Perform leaves at CURLE_OK when it breaks a transfer off.
    if (stop != Stop::None) return Stopped(stop, sink, settings);
    if (code != CURLE_OK) return CurlFailed(code, sink, h.detail);
    if (!IsRedirect(sink)) return Answered(sink);
    if (auto refused = Redirect(h.easy.get(), sink, &url)) return *refused;
  }
}

}  // namespace

bool IsFetchableAddress(const std::string& url) {
  std::string head = Lower(url.substr(0, 8));
  return head.starts_with("http://") || head.starts_with("https://") ||
         head.starts_with("file://");
}

// fd must be open for reading and writing and hold offset bytes of the version that have
// describes; it is not closed here. On a Resumable failure the result's size and validators are
// what the next call needs as offset and have.
TransferResult TransferToFile(const std::string& url, int fd, uint64_t offset,
                              const Validators& have, const TransferSettings& settings,
                              const std::atomic<bool>& cancel,
                              const std::function<void(float)>& progress,
                              TransferWatcher* watcher, WriteBehind* write_behind) {
  Sink sink;
  sink.fd = fd;
  sink.max_bytes = settings.max_bytes;
  // Without a validator the server cannot be asked for the rest of the same version, so the kept
  // bytes are given up.
  sink.offset = have.empty() ? 0 : offset;
  sink.have = have;
  sink.settings = &settings;
  sink.progress = &progress;
  sink.watcher = watcher;
  sink.write_behind = write_behind;
  if (watcher) watcher->Restart();
  if (!ShowKept(sink)) sink.offset = 0;  // unreadable: fetch it all again
  // The caller had bytes but they cannot be used, so the file is cut to nothing and the watcher
  // starts clean before the first request.
  if (offset > 0 && sink.offset == 0 && !Rewind(sink))
    return Fail(SaveErrorText(sink.write_errno), "rewind");
  return Run(url, sink, settings, cancel);
}

// Fetches a small file into *out, with no file, progress or watcher, so the checks for free space
// do not apply. *out is emptied first and stays empty on a 304, so the caller must hold its
// earlier copy elsewhere.
TransferResult TransferToMemory(const std::string& url, std::string* out, uint64_t max_bytes,
                                const TransferSettings& settings,
                                const std::atomic<bool>& cancel, const std::string& if_none_match) {
  Sink sink;
  sink.if_none_match = if_none_match;
  sink.memory = out;
  sink.max_bytes = max_bytes;
  sink.settings = &settings;
  out->clear();
  return Run(url, sink, settings, cancel);
}

}  // namespace brivo
