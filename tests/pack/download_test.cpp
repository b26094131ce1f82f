/*
 * Runs CurlDownloadService against a local PackServer and checks three things after a fetch: what
 * the request reports, which files are left in the cache folder, and how often the server was
 * asked. The content folder and the server are shared by the whole suite, while each test has its
 * own cache folder. Hit counters therefore carry over between tests and are compared with a value
 * read earlier in the same test. The last two tests need no server and cover the default cache
 * folder and the form of the cache keys.
 */
#include "platform/curl/curl_download.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "pack_server.h"
#include "platform/log.h"
#include "zip_fixtures.h"

namespace brivo {
namespace {

namespace fs = std::filesystem;
using testing::ListFiles;
using testing::PackServer;
using testing::TempDir;

// A guard against a hang, not a timing check: the stall test takes about a second.
void WaitDone(const std::shared_ptr<DownloadRequest>& request) {
  // The steady clock is used because a change of the system time cannot move this deadline.
  auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!request->IsDone()) {
    ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "request never finished";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

class Download : public ::testing::Test {
 protected:
  // Runs once for the suite. Both packs are written before the server starts, and they hold the
  // same entries, so tests tell them apart by name and by hit counter.
  static void SetUpTestSuite() {
    content_ = new TempDir;
    fs::create_directories(*content_ / "Android");
    testing::WriteZip(*content_ / "Android/07", testing::WeekEntries());
    testing::WriteZip(*content_ / "Android/08", testing::WeekEntries());
    server_ = new PackServer(content_->path());
  }
  static void TearDownTestSuite() {
    // The server was given the content folder's path, so it goes before the folder does.
    delete server_;
    delete content_;
  }

  // One second without data ends the stalled case soon; a test that needs a transfer to hang
  // raises this limit itself.
  TransferSettings Quick() {
    TransferSettings s;
    s.stall_seconds = 1;
    s.connect_timeout_seconds = 5;
    return s;
  }

  // Turns the asynchronous fetch into a blocking one. The default version 0 is the one the tests
  // pass to CacheKey when they work out a file name.
  std::shared_ptr<DownloadRequest> Get(DownloadService& service, const std::string& url,
                                       uint32_t version = 0) {
    auto request = service.Fetch(url, version);
    WaitDone(request);
    return request;
  }

  static TempDir* content_;
  static PackServer* server_;
  TempDir cache_;
};
TempDir* Download::content_ = nullptr;
PackServer* Download::server_ = nullptr;

TEST_F(Download, FetchesOverHttpAndReusesTheCachedPackWithoutTransfer) {
  const std::string url = server_->Url("Android/07");
  // Other tests fetch the same pack from the shared server, so only the difference from this value
  // means anything.
  const int hits = server_->Hits("Android/07");
  {
    CurlDownloadService service(cache_.path(), Quick());
    service.SetCacheCompression(false);
    auto request = Get(service, url);
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->Progress(), 1.0f);
    auto pack = request->Pack();
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->Name(), "07");
    ASSERT_TRUE(pack->Find("background", AssetKind::Picture));
    // An exact match of the listing also shows that no temporary file stays beside the finished
    // pack.
    EXPECT_EQ(ListFiles(cache_.path()), std::vector<std::string>{CacheKey(url, 0) + ".pack"});
  }
  EXPECT_EQ(server_->Hits("Android/07"), hits + 1);

  // A new service on the same folder carries nothing over in memory. With the hit counter
  // unchanged, the pack can only have come from disk.
  CurlDownloadService again(cache_.path(), Quick());  // a later run of the app
  auto cached = Get(again, url);
  ASSERT_TRUE(cached->Pack()) << cached->Error();
  EXPECT_TRUE(cached->Pack()->Find("pergunta", AssetKind::Video));
  EXPECT_EQ(server_->Hits("Android/07"), hits + 1);

  // The version is part of the cache key: the same address with version 1 causes a second transfer
  // and a second file, and the version 0 file stays.
  auto newer = Get(again, url, 1);  // another version is another cache entry
  ASSERT_TRUE(newer->Pack()) << newer->Error();
  EXPECT_EQ(server_->Hits("Android/07"), hits + 2);
  EXPECT_EQ(ListFiles(cache_.path()).size(), 2u);
}

TEST_F(Download, DamagedCachedPackIsDroppedAndFetchedAgain) {
  const std::string url = server_->Url("Android/08");
  CurlDownloadService service(cache_.path(), Quick());
  ASSERT_TRUE(Get(service, url)->Pack());
  // Read after the first fetch, so the +1 below counts only the transfer that replaces the damaged
  // file.
  const int hits = server_->Hits("Android/08");

  std::string cached = cache_ / (CacheKey(url, 0) + ".pack");
  std::string bytes = testing::ReadBytes(cached);
  // Flips one bit inside a run of 100 'v' bytes, turning 0x76 into 0x77 ('w'). The file keeps its
  // length and its archive structure, so a check of size or headers alone would not notice. The
  // run has to stand uncompressed in the cached file to be found.
  bytes[bytes.find(std::string(100, 'v')) + 10] ^= 1;
  testing::WriteBytes(cached, bytes);

  LogCapture log;
  auto request = Get(service, url);
  ASSERT_TRUE(request->Pack()) << request->Error();
  EXPECT_TRUE(request->Pack()->Find("certo", AssetKind::Video));
  EXPECT_EQ(server_->Hits("Android/08"), hits + 1);
  EXPECT_TRUE(log.Contains("Cached week pack dropped"));
  // The damaged file must also be replaced on disk, byte for byte as the server has it; otherwise
  // each later run would transfer the pack again.
  EXPECT_EQ(testing::ReadBytes(cached), testing::ReadBytes(*content_ / "Android/08"));
}

struct Failure {
  const char* label;
  // ConnectionAndAddressFailures puts a whole address here and passes it to Get unchanged.
  std::string path;  // on the test server
  const char* error;
};

TEST_F(Download, FailedFetchesExplainThemselvesAndLeaveNothingInTheCache) {
  // The cases fail at different stages: some on the HTTP status, some during the transfer, and
  // "short" and "garbage" only once the body is checked as an archive. Each stage has its own
  // message, so the text shows which check caught the failure.
  const std::vector<Failure> cases = {
      {"missing pack", "Android/99", "The week pack was not found on the server (404)."},
      {"not found", "status/404", "The week pack was not found on the server (404)."},
      {"server error", "status/500",
       "The content server had a problem (HTTP 500). Please try again later."},
      {"forbidden", "status/403", "The content server refused to send the week pack (HTTP 403)."},
      {"unexpected answer", "status/204", "The content server gave an unexpected answer (HTTP 204)."},
      {"cut off midway", "cut/Android/07",
       "The download was cut off before the whole week pack arrived."},
      {"stalled", "stall/Android/07",
       "The download stalled (no data arrived for a while) and was stopped."},
      {"length shorter than the pack", "short/Android/07",
       "The week pack is damaged or incomplete (it is not a whole archive)."},
      {"error page with status 200", "garbage",
       "The week pack is damaged or incomplete (it is not a whole archive)."},
      {"redirect to a local file", "redirect-file",
       "The content server sent the download to an address this app does not follow "
       "(redirect refused)."},
  };
  // One service takes all the cases in turn, so a failed fetch must not spoil the one after it.
  CurlDownloadService service(cache_.path(), Quick());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto request = Get(service, server_->Url(c.path));
    EXPECT_EQ(request->Error(), c.error);
    EXPECT_FALSE(request->Pack());
    // Checked after each case, so a partial or refused body left on disk is blamed on the case
    // that left it.
    EXPECT_TRUE(ListFiles(cache_.path()).empty());
  }
}

TEST_F(Download, ConnectionAndAddressFailures) {
  CurlDownloadService service(cache_.path(), Quick());
  const std::string closed = "127.0.0.1:" + std::to_string(testing::ClosedPort());
  // The https case talks TLS to a server that answers in plain HTTP, so the handshake itself
  // fails. Its message differs from the one for a certificate that cannot be verified, which
  // VerifiesServerCertificates expects.
  const std::vector<Failure> cases = {
      {"refused", "http://" + closed + "/Android/07",
       "Could not connect to the content server (the connection was refused)."},
      {"plain server on https", "https://127.0.0.1:" + std::to_string(server_->port()) + "/Android/07",
       "The secure connection to the content server could not be set up."},
      {"other scheme", "ftp://127.0.0.1/Android/07",
       "The content address is not supported (only https, http and file addresses)."},
      {"missing local file", "file://" + content_->path() + "/Android/55",
       "The week pack was not found in the content folder."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto request = Get(service, c.path);
    EXPECT_EQ(request->Error(), c.error);
    EXPECT_FALSE(request->Pack());
    // A finished request is not necessarily at 1: on failure the progress stays at what had
    // arrived.
    EXPECT_EQ(request->Progress(), 0.0f) << "nothing arrived";
    EXPECT_TRUE(ListFiles(cache_.path()).empty());
  }
}

TEST_F(Download, FollowsRedirectsAndFetchesLocalFiles) {
  CurlDownloadService service(cache_.path(), Quick());
  auto redirected = Get(service, server_->Url("redirect/Android/07"));
  ASSERT_TRUE(redirected->Pack()) << redirected->Error();
  EXPECT_EQ(redirected->Pack()->Name(), "07");

  auto local = Get(service, "file://" + content_->path() + "/Android/08");
  ASSERT_TRUE(local->Pack()) << local->Error();
  EXPECT_EQ(local->Pack()->Name(), "08");
  EXPECT_EQ(local->Progress(), 1.0f);
  // One entry is from the redirected fetch and one from the local file: file addresses go through
  // the cache too.
  EXPECT_EQ(ListFiles(cache_.path()).size(), 2u);
}

TEST_F(Download, DamagedLocalPackIsRefused) {
  TempDir content;
  // The bytes start with the signature of a zip entry, so looking at the first four bytes would
  // not be enough to refuse them. The space after \x04 also ends the hex escape; a hex digit there
  // would become part of it.
  testing::WriteBytes(content / "07", "PK\x03\x04 but nothing else");
  CurlDownloadService service(cache_.path(), Quick());
  auto request = Get(service, "file://" + content.path() + "/07");
  EXPECT_EQ(request->Error(), "The week pack is damaged or incomplete (it is not a whole archive).");
  EXPECT_TRUE(ListFiles(cache_.path()).empty());
}

TEST_F(Download, UnwritableCacheFolderIsReported) {
  // No folder can be created beneath a regular file, whatever rights the user has, so this also
  // fails when the tests run as root, where a read-only folder would not.
  testing::WriteBytes(cache_ / "file", "a file where a folder should be");
  CurlDownloadService service(cache_ / "file/packs", Quick());
  auto request = Get(service, server_->Url("Android/07"));
  EXPECT_EQ(request->Error(),
            "The week pack could not be saved on this device (the cache folder is not writable).");
  EXPECT_EQ(ListFiles(cache_.path()), std::vector<std::string>{"file"});
}

TEST_F(Download, ClearCacheDeletesOnlyWhatTheCacheMade) {
  CurlDownloadService service(cache_.path(), Quick());
  auto request = Get(service, server_->Url("Android/07"));
  auto pack = request->Pack();
  ASSERT_TRUE(pack);
  testing::WriteBytes(cache_ / "notes.txt", "mine");
  // Starts like a cache file, with 16 hex digits and ".pack", but does not end there. Matching
  // only the start of the name would delete it.
  testing::WriteBytes(cache_ / "0123456789abcdef.pack.bak", "mine too");
  fs::create_directories(cache_ / "0123456789abcdef.pack");  // a folder, not a pack file

  service.ClearCache();
  EXPECT_EQ(ListFiles(cache_.path()),
            (std::vector<std::string>{"0123456789abcdef.pack.bak", "notes.txt"}));
  // ListFiles does not report the folder, so its survival needs a check of its own.
  EXPECT_TRUE(fs::is_directory(cache_ / "0123456789abcdef.pack"));
  // The loaded pack keeps working; the next fetch transfers again.
  EXPECT_TRUE(pack->Find("apple", AssetKind::Picture));
  const int hits = server_->Hits("Android/07");
  ASSERT_TRUE(Get(service, server_->Url("Android/07"))->Pack());
  EXPECT_EQ(server_->Hits("Android/07"), hits + 1);
}

TEST_F(Download, DestroyingTheServiceCancelsRunningAndQueuedFetches) {
  TransferSettings slow = Quick();
  // With Quick's one second the stall limit could end the transfer first, and the error would name
  // a stall instead of the cancellation.
  slow.stall_seconds = 600;
  // Declared outside the block so that the requests outlive the service and can be asked
  // afterwards.
  std::shared_ptr<DownloadRequest> running, queued;
  {
    CurlDownloadService service(cache_.path(), slow);
    running = service.Fetch(server_->Url("stall/Android/07"), 0);
    queued = service.Fetch(server_->Url("Android/08"), 0);
    auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // Waits until the first bytes have arrived, so that the service is destroyed in the middle of
    // a transfer and not before it began. If time runs out, the check after the loop fails.
    while (running->Progress() == 0.0f && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(running->Progress(), 0.0f);  // the transfer is under way
  }
  // There is no waiting here: both requests must be finished by the time the service's destructor
  // returns.
  ASSERT_TRUE(running->IsDone());
  ASSERT_TRUE(queued->IsDone());
  EXPECT_EQ(running->Error(), "The download was cancelled.");
  EXPECT_EQ(queued->Error(), "The download was cancelled.");
  EXPECT_FALSE(running->Pack());
  EXPECT_TRUE(ListFiles(cache_.path()).empty());
}

// A self-signed server: refused by default, accepted once its certificate is trusted.
TEST_F(Download, VerifiesServerCertificates) {
  TempDir tls;
  std::string out;
  // The client connects to an IP address, and that is matched against the IP entry in
  // subjectAltName, so the common name alone would not do.
  int rc = testing::RunCommand(
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
      "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " + (tls / "key.pem") +
          " -out " + (tls / "cert.pem"),
      &out);
  if (rc != 0) GTEST_SKIP() << "openssl could not make a certificate: " << out;
  PackServer secure(content_->path(), tls / "cert.pem", tls / "key.pem");
  const std::string url = secure.Url("Android/07");

  CurlDownloadService strict(cache_.path(), Quick());
  auto refused = Get(strict, url);
  EXPECT_EQ(refused->Error(),
            "The secure connection to the content server failed (its certificate could not be "
            "verified).");
  // Besides showing that nothing was kept, this makes sure the second service, which shares the
  // folder, has to fetch over the secure connection.
  EXPECT_TRUE(ListFiles(cache_.path()).empty());

  TransferSettings trusting = Quick();
  // A self-signed certificate is its own issuer, so the server's certificate file serves as the
  // list of trusted authorities.
  trusting.ca_file = tls / "cert.pem";
  CurlDownloadService trusted(cache_.path(), trusting);
  auto fetched = Get(trusted, url);
  ASSERT_TRUE(fetched->Pack()) << fetched->Error();
  EXPECT_TRUE(fetched->Pack()->Find("apple", AssetKind::Picture));
}

TEST(CacheFolder, FollowsXdgThenHome) {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  // The values are copied because setenv may invalidate the pointers getenv returned. Afterwards
  // the pointers are only compared with null, to tell an unset variable from an empty one.
  std::string saved_xdg = xdg ? xdg : "", saved_home = home ? home : "";
  ::setenv("XDG_CACHE_HOME", "/x/cache", 1);
  ::setenv("HOME", "/home/kid", 1);
  EXPECT_EQ(DefaultCacheFolder(), "/x/cache/brivo/packs");
  ::setenv("XDG_CACHE_HOME", "", 1);
  // An empty XDG_CACHE_HOME counts as unset, so the folder falls back to .cache under HOME.
  EXPECT_EQ(DefaultCacheFolder(), "/home/kid/.cache/brivo/packs");
  // A variable that was unset is removed again and not left empty, so later tests see the
  // environment as it was.
  if (xdg) ::setenv("XDG_CACHE_HOME", saved_xdg.c_str(), 1); else ::unsetenv("XDG_CACHE_HOME");
  if (home) ::setenv("HOME", saved_home.c_str(), 1); else ::unsetenv("HOME");
}

TEST(CacheFolder, KeysHideTheAddress) {
  std::string key = CacheKey("https://example.org/Android/07", 0);
  // A fixed 16 hex digits make a valid file name whatever characters the address has.
  EXPECT_EQ(key.size(), 16u);
  EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(key, CacheKey("https://example.org/Android/07", 1));
  EXPECT_NE(key, CacheKey("https://example.org/Android/08", 0));
  // The key must depend on nothing but address and version, or a later run would not find its
  // files.
  EXPECT_EQ(key, CacheKey("https://example.org/Android/07", 0));
}

}  // namespace
}  // namespace brivo
