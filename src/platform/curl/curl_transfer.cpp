/*
 * Downloads one address into a file descriptor the caller has opened, blocking until the transfer
 * ends. curl calls WriteBody for the data and OnProgress for progress and cancelling; both share
 * one Sink, which also records why a write stopped, so that ErrorText can turn curl's code into a
 * sentence for the user. After curl reports success, the status and the length are still checked.
 * The descriptor is never closed or emptied here, so a failed transfer can leave part of a file in
 * it.
 */
#include "platform/curl/curl_transfer.h"

#include <curl/curl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <memory>
#include <mutex>

#include "platform/log.h"

namespace brivo {
namespace {

// Lives on the stack of TransferToFile for one transfer; the pointers borrow that call's
// arguments.
struct Sink {
  int fd = -1;
  uint64_t max_bytes = 0;
  const std::atomic<bool>* cancel = nullptr;
  const std::function<void(float)>* progress = nullptr;
  uint64_t written = 0;
  int write_errno = 0;
  bool too_large = false;
};

// Returning less than total makes curl stop with CURLE_WRITE_ERROR, and the field set just before
// tells ErrorText which cause it was.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  size_t total = size * count;
  // Checked before writing, so the file never grows past the limit: with a limit of 100 and 90
  // written, a piece of 20 is refused whole, while one of 10 still fits.
  if (sink->written + total > sink->max_bytes) {
    sink->too_large = true;
    return 0;
  }
  size_t done = 0;
  while (done < total) {
    // write may take only part of the piece, or be interrupted by a signal before taking any,
    // hence the loop. A result of 0 counts as an I/O error, as retrying it could go on forever.
    ssize_t n = ::write(sink->fd, data + done, total - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      sink->write_errno = n < 0 ? errno : EIO;
      return 0;
    }
    done += static_cast<size_t>(n);
  }
  sink->written += total;
  return total;
}

int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* sink = static_cast<Sink*>(user);
  // A nonzero return makes curl abort with CURLE_ABORTED_BY_CALLBACK. curl also calls this while
  // no data arrives, so a stalled transfer can be cancelled too.
  if (sink->cancel->load()) return 1;
  // total is 0 while the length is unknown; no share is reported then, nor when the caller passed
  // an empty function.
  if (total > 0 && *sink->progress) {
    float share = static_cast<float>(static_cast<double>(now) / static_cast<double>(total));
    (*sink->progress)(share > 1.0f ? 1.0f : share);
  }
  return 0;
}

std::string SaveErrorText(int err) {
  if (err == ENOSPC || err == EDQUOT)
    return "The week pack could not be saved on this device (the storage is full).";
  return "The week pack could not be saved on this device (writing the cache failed).";
}

std::string HttpErrorText(long code) {
  if (code == 404 || code == 410) return "The week pack was not found on the server (404).";
  if (code >= 500)
    return Cat("The content server had a problem (HTTP ", code, "). Please try again later.");
  return Cat("The content server refused to send the week pack (HTTP ", code, ").");
}

std::string ErrorText(CURLcode code, CURL* curl, const Sink& sink) {
  switch (code) {
    case CURLE_HTTP_RETURNED_ERROR: {
      long http = 0;
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &http);
      return HttpErrorText(http);
    }
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "The content server could not be found. Please check the internet connection.";
    case CURLE_COULDNT_CONNECT:
      return "Could not connect to the content server (the connection was refused).";
    case CURLE_OPERATION_TIMEDOUT: {
      // No overall time limit is set, so a timeout after connecting is the stall guard.
      curl_off_t connected = 0;
      curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connected);
      // The connect time stays 0 until a connection is made, which tells the two timeouts apart.
      if (connected > 0)
        return "The download stalled (no data arrived for a while) and was stopped.";
      return "The content server did not answer in time.";
    }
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
    case CURLE_FILE_COULDNT_READ_FILE:
      return "The week pack was not found in the content folder.";
    case CURLE_TOO_MANY_REDIRECTS:
      return "The content server redirected the download too many times.";
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "The content server sent the download to an address this app does not follow "
             "(redirect refused).";
    case CURLE_URL_MALFORMAT: return "The content address is not valid.";
    case CURLE_FILESIZE_EXCEEDED:
      return "The week pack is far larger than any week pack and was refused.";
    case CURLE_WRITE_ERROR:
      // curl itself refuses a declared length over the limit (the case above); this one catches a
      // body that outgrows it without having declared so. Both give the same sentence.
      if (sink.too_large) return "The week pack is far larger than any week pack and was refused.";
      return SaveErrorText(sink.write_errno);
    case CURLE_ABORTED_BY_CALLBACK: return "The download was cancelled.";
    default: return Cat("The download failed (", curl_easy_strerror(code), ").");
  }
}

void GlobalInit() {
  static std::once_flag once;
  // Global setup must not run twice at once, so transfers starting together on several threads
  // wait here for the first.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyCloser {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

}  // namespace

bool IsFetchableAddress(const std::string& url) {
  std::string head;
  for (char c : url.substr(0, 8))
    head += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return head.starts_with("http://") || head.starts_with("https://") ||
         head.starts_with("file://");
}

TransferResult TransferToFile(const std::string& url, int fd, const TransferSettings& settings,
                              const std::atomic<bool>& cancel,
                              const std::function<void(float)>& progress) {
  if (!IsFetchableAddress(url))
    return {"The content address is not supported (only https, http and file addresses).", url};
  GlobalInit();
  std::unique_ptr<CURL, EasyCloser> easy(curl_easy_init());
  if (!easy) return {"The download could not be started.", "curl_easy_init failed"};
  CURL* c = easy.get();
  Sink sink{fd, settings.max_bytes, &cancel, &progress};
  char detail[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
  // Keeps curl from using signals for its timeouts, which is unsuitable in a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https,file");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  // Narrower than the list above: a file address may be asked for directly, but a server can't
  // redirect the download to a file on this device.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, settings.ca_file.c_str());
  // Makes a status of 400 or more an error, so that the server's error page is not saved as if it
  // were the pack.
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, settings.connect_timeout_seconds);
  // Together with the next option: a transfer slower than this for stall_seconds on end fails with
  // CURLE_OPERATION_TIMEDOUT. A slow but steady download may take as long as it needs.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, settings.stall_bytes_per_second);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, settings.stall_seconds);
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.max_bytes));
  curl_easy_setopt(c, CURLOPT_USERAGENT, "brivo/1");
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &sink);

  CURLcode code = curl_easy_perform(c);
  // curl may leave the detail buffer empty, so its general text for the code stands in.
  if (code != CURLE_OK)
    return {ErrorText(code, c, sink), detail[0] ? detail : curl_easy_strerror(code)};

  long http = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &http);
  char* scheme = nullptr;
  curl_easy_getinfo(c, CURLINFO_SCHEME, &scheme);
  // File transfers have no HTTP status and must skip the check below. With the protocols allowed
  // above, a first letter of h, in either case, means http or https.
  bool is_http = scheme && std::tolower(static_cast<unsigned char>(scheme[0])) == 'h';
  // Statuses under 400 get past CURLOPT_FAILONERROR, yet a 204 or 206 does not bring the whole
  // file.
  if (is_http && http != 200)
    return {Cat("The content server gave an unexpected answer (HTTP ", http, ")."),
            Cat("status ", http)};
  curl_off_t declared = -1;
  curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
  // declared is -1 when the server gave no length, and then there is nothing to compare.
  if (declared >= 0 && static_cast<uint64_t>(declared) != sink.written)
    return {Cat("The week pack arrived with the wrong length (", sink.written, " of ", declared,
                " bytes)."),
            "length mismatch"};
  return {};
}

}  // namespace brivo
