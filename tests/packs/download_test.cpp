/*
 * Runs the pack download service and the parts under it (cache, version record, pack index, cache
 * keys) against live servers and temporary folders. The suite builds one content folder of week
 * packs and serves it twice: by nginx over HTTPS, and by a PackServer whose path prefix picks a
 * fault such as a cut or a stall. A test usually makes a service over its own empty cache,
 * fetches, waits, and then compares the request's error or pack, the files left in the cache and
 * what the server counted. The servers live as long as the suite, so hit counts are mostly
 * compared with a reading taken just before.
 */
#include "backends/curl/curl_download.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "nginx_server.h"
#include "pack_server.h"
#include "packs/pack_index.h"
#include "packs/pack_versions.h"
#include "engine/engine_events.h"
#include "engine/log.h"
#include "packs/pack_signature.h"
#include "zip_fixtures.h"

namespace brivo {
namespace {

namespace fs = std::filesystem;
using testing::ListFiles;
using testing::PackServer;
using testing::TempDir;

// A guard against a hang, not a timing check: the stall test takes about a second.
void WaitDone(const std::shared_ptr<DownloadRequest>& request) {
  auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!request->IsDone()) {
    // ASSERT returns from this function only. After two minutes the caller goes on with an
    // unfinished request, with the failure already recorded.
    ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "request never finished";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// One key pair for the whole suite, made fresh: nothing secret is kept anywhere.
struct Keys {
  std::string secret;
  PackPublicKey pub{};
};
// Made on first use and then shared, so packs signed in suite setup verify in every test that uses
// Trust(). If making the pair throws, the static stays unset and the next call tries again.
const Keys& TestKeys() {
  static const Keys keys = [] {
    Keys k;
    std::string pub;
    if (!MakePackKeyPair(&k.secret, &pub)) throw std::runtime_error("no key pair");
    k.pub = *ParsePackPublicKey(pub);
    return k;
  }();
  return keys;
}

// Signs a file as it is now, so it has to run after the last write to the pack. With sig_file
// empty the signature goes to the pack's own name plus ".sig"; another path lets one pack carry
// the signature of another, as week 10 does.
void Sign(const std::string& pack, const std::string& sig_file = {}) {
  std::string error;
  std::string sig = SignPackFile(pack, TestKeys().secret, &error);
  // A failed signing shows up as a wrong length and stops here with the signer's reason, before a
  // bad .sig file is written.
  ASSERT_EQ(sig.size(), kPackSignatureBytes) << error;
  testing::WriteBytes(sig_file.empty() ? pack + ".sig" : sig_file, sig);
}

void WriteSignedPack(const std::string& path,
                     const std::vector<testing::FixtureEntry>& entries = testing::WeekEntries()) {
  testing::WriteZip(path, entries);
  Sign(path);
}

// Trust in the suite's own key. An empty check means no content check, and admit is left unset;
// PackVersionsTest adds it where versions matter.
PackTrust Trust(std::function<std::string(WeekPack&)> check = {}) {
  PackTrust trust;
  trust.public_key = TestKeys().pub;
  trust.check = std::move(check);
  return trust;
}

// No pack or signature made it into the cache (a partial file kept for resuming may stay).
bool NothingCached(const std::string& folder) {
  // Matches by ending, so names such as key.partial and key.partial-info pass, while one leftover
  // .pack or .sig is enough to fail.
  for (const auto& f : ListFiles(folder))
    if (f.ends_with(".pack") || f.ends_with(".sig")) return false;
  return true;
}

// The two files that one installed pack leaves. They stand in name order, .pack before .sig,
// because the result is compared with ListFiles as a whole vector.
std::vector<std::string> Cached(const std::string& url, uint32_t version = 0) {
  return {CacheKey(url, version) + ".pack", CacheKey(url, version) + ".sig"};
}

class Download : public ::testing::Test {
 protected:
  // Runs once for the suite. The packs are written before the servers start, and tests that change
  // a pack in the shared folder use a week of their own, such as 12.
  static void SetUpTestSuite() {
    content_ = new TempDir;
    fs::create_directories(*content_ / "Android");
    for (const char* week : {"07", "08", "11", "12", "13", "14", "15"})
      WriteSignedPack(*content_ / ("Android/" + std::string(week)));
    testing::WriteZip(*content_ / "Android/09", testing::WeekEntries());  // never signed
    auto other = testing::WeekEntries();
    // Week 10 needs an entry of its own: with the same bytes as week 07, the signature borrowed
    // from that week would be a valid one.
    other.push_back({"Path/image_2.png", "\x89PNG two"});
    testing::WriteZip(*content_ / "Android/10", other);
    Sign(*content_ / "Android/07", *content_ / "Android/10.sig");  // another pack's signature
    testing::WriteBytes(*content_ / "Android/index", "brivo-pack-index 1\n");
    // Packs as the programme serves them: the repo's nginx config over HTTPS, with the CA
    // made for the run given to the client and to nothing else. The Python server stands
    // in for servers that misbehave (cuts, stalls, trickles, odd answers).
    server_ = new PackServer(content_->path());
    nginx_run_ = new TempDir;
    nginx_ = new testing::NginxServer(content_->path(), nginx_run_->path());
  }
  static void TearDownTestSuite() {
    // Servers go before the folders they work in, in the reverse of the order they were made.
    delete nginx_;
    delete nginx_run_;
    delete server_;
    delete content_;
  }
  // Quick settings plus the CA of this run, which fetches from nginx need; without it the
  // certificate is refused.
  static TransferSettings Trusting() {
    TransferSettings s = Quick();
    s.ca_file = nginx_->ca_file();
    return s;
  }

  // Short windows so that the slow-server cases take about a second each.
  static TransferSettings Quick() {
    TransferSettings s;
    // A transfer is judged over one second, so a stall or a trickle fails after about that long.
    // The limit of 30 seconds leaves room for the normal fetches; tests of the overall limit lower
    // it.
    s.floor_window_seconds = 1;
    s.limit_base_seconds = 30;
    s.connect_timeout_seconds = 5;
    return s;
  }

  // Fetches and waits, so the caller gets a finished request that holds either a pack or an error.
  // Tests that must act during a transfer call Fetch themselves.
  std::shared_ptr<DownloadRequest> Get(DownloadService& service, const std::string& url,
                                       uint32_t version = 0) {
    auto request = service.Fetch(url, version);
    WaitDone(request);
    return request;
  }

  static TempDir* content_;
  static PackServer* server_;
  static TempDir* nginx_run_;
  static testing::NginxServer* nginx_;
  // One for each test, since gtest makes a new fixture object every time: a test starts with an
  // empty cache although content and servers are shared.
  TempDir cache_;
};
TempDir* Download::content_ = nullptr;
PackServer* Download::server_ = nullptr;
TempDir* Download::nginx_run_ = nullptr;
testing::NginxServer* Download::nginx_ = nullptr;

TEST_F(Download, FetchesAndReusesTheCachedPackWithoutTransfer) {
  const std::string url = nginx_->Url("Android/07");
  // Other tests may have asked nginx for this pack already, so the checks below count from here.
  const int hits = nginx_->Hits("Android/07");
  EventRecorder events;
  // Installed: (week, version) of each pack that entered the cache, all from url.
  auto installed = [&] {
    std::vector<std::pair<int, uint32_t>> out;
    for (const PackInstalledEvent& e : events.Of<PackInstalledEvent>()) {
      // Checked inside the helper, so each later look at the list also confirms the source of the
      // events.
      EXPECT_EQ(e.source, url);
      out.emplace_back(e.week, e.version);
    }
    return out;
  };
  {
    CurlDownloadService service(cache_.path(), Trusting(), Trust());
    service.SetCacheCompression(false);
    auto request = Get(service, url);
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->Progress(), 1.0f);
    auto pack = request->Pack();
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->Name(), "07");
    ASSERT_TRUE(pack->Find("background", AssetKind::Picture));
    EXPECT_EQ(ListFiles(cache_.path()), Cached(url));
  }
  // One fetch, one transfer, one event. The event carries week 7, from the pack's name, and
  // version 0, from the fetch.
  EXPECT_EQ(nginx_->Hits("Android/07"), hits + 1);
  EXPECT_EQ(installed(), (std::vector<std::pair<int, uint32_t>>{{7, 0}}));

  CurlDownloadService again(cache_.path(), Trusting(), Trust());  // a later run of the app
  auto cached = Get(again, url);
  ASSERT_TRUE(cached->Pack()) << cached->Error();
  EXPECT_TRUE(cached->Pack()->Find("pergunta", AssetKind::Video));
  // Still the earlier count: the second service found the pack in the cache folder and sent no
  // request for it.
  EXPECT_EQ(nginx_->Hits("Android/07"), hits + 1);
  EXPECT_EQ(installed().size(), 1u) << "a cached pack is not installed again";

  auto newer = Get(again, url, 1);  // another version is another cache entry
  ASSERT_TRUE(newer->Pack()) << newer->Error();
  EXPECT_EQ(nginx_->Hits("Android/07"), hits + 2);
  EXPECT_EQ(installed(), (std::vector<std::pair<int, uint32_t>>{{7, 0}, {7, 1}}));
  // A .pack and a .sig for each of versions 0 and 1: the same address with another version has a
  // key of its own, so neither replaces the other.
  EXPECT_EQ(ListFiles(cache_.path()).size(), 4u);
}

TEST_F(Download, DamagedCachedPackIsDroppedAndFetchedAgain) {
  const std::string url = nginx_->Url("Android/08");
  CurlDownloadService service(cache_.path(), Trusting(), Trust());
  ASSERT_TRUE(Get(service, url)->Pack());
  const int hits = nginx_->Hits("Android/08");

  std::string cached = cache_ / (CacheKey(url, 0) + ".pack");
  std::string bytes = testing::ReadBytes(cached);
  // Finds a run of 100 'v' inside the pack's data and flips the lowest bit of the eleventh, which
  // turns it into 'w'. Length and layout of the file stay the same, so only a check of the content
  // can notice.
  bytes[bytes.find(std::string(100, 'v')) + 10] ^= 1;
  testing::WriteBytes(cached, bytes);

  LogCapture log;
  auto request = Get(service, url);
  ASSERT_TRUE(request->Pack()) << request->Error();
  EXPECT_TRUE(request->Pack()->Find("certo", AssetKind::Video));
  EXPECT_EQ(nginx_->Hits("Android/08"), hits + 1);
  EXPECT_TRUE(log.Contains("Cached week pack dropped, fetching it again: The week pack's "
                           "signature does not match"));
  // The damaged copy was replaced under the same name, byte for byte as the server has it.
  EXPECT_EQ(testing::ReadBytes(cached), testing::ReadBytes(*content_ / "Android/08"));
}

// One fetch that must fail, with the exact text the user gets. In ConnectionAndAddressFailures
// path holds a whole address and is passed on as it is; elsewhere it goes through the server's
// Url().
struct Failure {
  const char* label;
  std::string path;  // on the test server
  const char* error;
};

TEST_F(Download, FailedFetchesExplainThemselvesAndLeaveNothingInTheCache) {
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
      // The signature is checked before the archive is even opened.
      {"length shorter than the pack", "short/Android/07",
       "The week pack's signature does not match (the pack was changed or does not come from "
       "the programme) and it was refused."},
      {"error page with status 200", "garbage",
       "The week pack is not signed (its signature was not found) and was refused."},
      {"redirect to a local file", "redirect-file",
       "The content server sent the download to an address this app does not follow "
       "(redirect refused)."},
  };
  // One service takes all the cases in turn, so a failed fetch must also leave it able to run the
  // next one.
  CurlDownloadService service(cache_.path(), Quick(), Trust());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto request = Get(service, server_->Url(c.path));
    EXPECT_EQ(request->Error(), c.error);
    EXPECT_FALSE(request->Pack());
    // Weaker than asking for an empty folder, because a transfer that broke off midway may keep
    // its partial file.
    EXPECT_TRUE(NothingCached(cache_.path()));
  }
}

TEST_F(Download, ConnectionAndAddressFailures) {
  CurlDownloadService service(cache_.path(), Quick(), Trust());
  // A port with no listener, which gives a refused connection rather than a timeout.
  const std::string closed = "127.0.0.1:" + std::to_string(testing::ClosedPort());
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
    EXPECT_EQ(request->Progress(), 0.0f) << "nothing arrived";
    // Not a single byte arrived in these cases, so not even a partial file may be left.
    EXPECT_TRUE(ListFiles(cache_.path()).empty());
  }
}

TEST_F(Download, FollowsRedirectsAndFetchesLocalFiles) {
  CurlDownloadService service(cache_.path(), Quick(), Trust());
  auto redirected = Get(service, server_->Url("redirect/Android/07"));
  ASSERT_TRUE(redirected->Pack()) << redirected->Error();
  // The name comes out as the plain week although the address asked for had the redirect prefix in
  // it.
  EXPECT_EQ(redirected->Pack()->Name(), "07");

  auto local = Get(service, "file://" + content_->path() + "/Android/08");
  ASSERT_TRUE(local->Pack()) << local->Error();
  EXPECT_EQ(local->Pack()->Name(), "08");
  EXPECT_EQ(local->Progress(), 1.0f);
  // Two packs with a signature each. A file address is cached like any other, not read in place.
  EXPECT_EQ(ListFiles(cache_.path()).size(), 4u);
}

TEST_F(Download, DamagedLocalPackIsRefused) {
  TempDir content;
  testing::WriteBytes(content / "07", "PK\x03\x04 but nothing else");
  // Properly signed, so the signature check passes and the refusal must come from opening the
  // archive. Without this the test would stop at the missing signature.
  Sign(content / "07");
  CurlDownloadService service(cache_.path(), Quick(), Trust());
  auto request = Get(service, "file://" + content.path() + "/07");
  EXPECT_EQ(request->Error(), "The week pack is damaged or incomplete (it is not a whole archive).");
  EXPECT_TRUE(ListFiles(cache_.path()).empty());
}

TEST_F(Download, UnwritableCacheFolderIsReported) {
  // A plain file where a parent folder is needed makes creating the cache folder fail for any
  // user, root included, which taking away write permission would not.
  testing::WriteBytes(cache_ / "file", "a file where a folder should be");
  CurlDownloadService service(cache_ / "file/packs", Quick());
  auto request = Get(service, server_->Url("Android/07"));
  EXPECT_EQ(request->Error(),
            "The week pack could not be saved on this device (the cache folder is not writable).");
  EXPECT_EQ(ListFiles(cache_.path()), std::vector<std::string>{"file"});
}

TEST_F(Download, ClearCacheDeletesOnlyWhatTheCacheMade) {
  CurlDownloadService service(cache_.path(), Quick(), Trust());
  auto request = Get(service, server_->Url("Android/07"));
  auto pack = request->Pack();
  ASSERT_TRUE(pack);
  testing::WriteBytes(cache_ / "notes.txt", "mine");
  // Looks like a cache file up to its last suffix: clearing has to match the whole name, not just
  // its beginning.
  testing::WriteBytes(cache_ / "0123456789abcdef.pack.bak", "mine too");
  fs::create_directories(cache_ / "0123456789abcdef.pack");  // a folder, not a pack file

  service.ClearCache();
  EXPECT_EQ(ListFiles(cache_.path()),
            (std::vector<std::string>{"0123456789abcdef.pack.bak", "notes.txt"}));
  EXPECT_TRUE(fs::is_directory(cache_ / "0123456789abcdef.pack"));
  // The loaded pack keeps working; the next fetch transfers again.
  EXPECT_TRUE(pack->Find("apple", AssetKind::Picture));
  // Counted after the clear, so the one extra hit below is the transfer that the empty cache made
  // necessary.
  const int hits = server_->Hits("Android/07");
  ASSERT_TRUE(Get(service, server_->Url("Android/07"))->Pack());
  EXPECT_EQ(server_->Hits("Android/07"), hits + 1);
}

TEST_F(Download, DestroyingTheServiceCancelsRunningAndQueuedFetches) {
  TransferSettings slow = Quick();
  // With a window of 600 seconds the stalled transfer will not be stopped for being slow, so only
  // the service's destruction can end it within the test.
  slow.floor_window_seconds = 600;
  std::shared_ptr<DownloadRequest> running, queued;
  {
    CurlDownloadService service(cache_.path(), slow, Trust());
    running = service.Fetch(server_->Url("stall/Android/07"), 0);
    // The fetch before it holds the worker, so this one is still waiting in the queue when the
    // service goes.
    queued = service.Fetch(server_->Url("Android/08"), 0);
    auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // Waits for the first bytes, so that what gets cancelled is a transfer with a partial file and
    // not one about to start.
    while (running->Progress() == 0.0f && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(running->Progress(), 0.0f);  // the transfer is under way
  }
  // No WaitDone here: both requests must be finished when the destructor returns. They can still
  // be read because the shared pointers keep them alive after the service.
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
  int rc = testing::RunCommand(
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
      "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " + (tls / "key.pem") +
          " -out " + (tls / "cert.pem"),
      &out);
  // A machine without a working openssl skips the test instead of failing it.
  if (rc != 0) GTEST_SKIP() << "openssl could not make a certificate: " << out;
  PackServer secure(content_->path(), tls / "cert.pem", tls / "key.pem");
  const std::string url = secure.Url("Android/07");

  CurlDownloadService strict(cache_.path(), Quick(), Trust());
  auto refused = Get(strict, url);
  EXPECT_EQ(refused->Error(),
            "The secure connection to the content server failed (its certificate could not be "
            "verified).");
  EXPECT_TRUE(ListFiles(cache_.path()).empty());

  TransferSettings trusting = Quick();
  // The certificate is self-signed, so it serves as its own CA.
  trusting.ca_file = tls / "cert.pem";
  CurlDownloadService trusted(cache_.path(), trusting, Trust());
  auto fetched = Get(trusted, url);
  ASSERT_TRUE(fetched->Pack()) << fetched->Error();
  EXPECT_TRUE(fetched->Pack()->Find("apple", AssetKind::Picture));

  // A secure transfer never goes on in the clear, nor to a plain server elsewhere; another
  // secure hop is fine.
  const std::string plain = "http://127.0.0.1:" + std::to_string(server_->port());
  const std::vector<Failure> downgrades = {
      {"https to http", "goto?" + plain + "/Android/08",
       "The content server sent the download from a secure address to an insecure one "
       "(redirect refused)."},
  };
  // Week 07 is in this cache from the fetch above, and NothingCached would find it after the
  // refused redirect.
  trusted.ClearCache();
  for (const auto& c : downgrades) {
    SCOPED_TRACE(c.label);
    auto request = Get(trusted, secure.Url(c.path));
    EXPECT_EQ(request->Error(), c.error);
    EXPECT_TRUE(NothingCached(cache_.path()));
  }
  // Same redirect idea, but the next address is on the same HTTPS server, so the pack is fetched.
  EXPECT_TRUE(Get(trusted, secure.Url("redirect/Android/08"))->Pack());
}

TEST_F(Download, PlainRedirectsStayOnTheirServer) {
  CurlDownloadService service(cache_.path(), Quick(), Trust());
  // The same server on the same port under another host name. That is enough to count as another
  // server, while the redirect in FollowsRedirectsAndFetchesLocalFiles keeps its host and is
  // followed.
  const std::string other = "http://localhost:" + std::to_string(server_->port());
  auto request = Get(service, server_->Url("goto?" + other + "/Android/07"));
  EXPECT_EQ(request->Error(),
            "The content server sent the download to another server without a secure "
            "connection (redirect refused).");
  EXPECT_TRUE(ListFiles(cache_.path()).empty());
}

// Servers that trickle, go quiet before or after their headers, or take far too long:
// each ends in a readable error within its window, and nothing is cached.
TEST_F(Download, SlowServersAreStoppedWithinTheirWindow) {
  TransferSettings brief = Quick();
  brief.limit_base_seconds = 0.1;  // the slow server needs about 0.3 s for the pack
  // About 1 TiB per second, so the time allowed for the pack's size rounds to nothing and the
  // limit stays at 0.1 seconds. The uint64_t matters: an int cannot be shifted by 40.
  brief.limit_bytes_per_second = uint64_t{1} << 40;  // the pack's size adds nothing
  struct Case {
    const char* label;
    std::string path;
    TransferSettings settings;
    const char* error;
  } cases[] = {
      {"trickle", "trickle/Android/07", Quick(),
       "The download was too slow (under 1 KiB/s for 1 s) and was stopped. Please try again "
       "on a better connection."},
      {"quiet before the headers", "silent/Android/07", Quick(),
       "The content server did not answer in time."},
      {"quiet after the headers", "stall/Android/07", Quick(),
       "The download stalled (no data arrived for a while) and was stopped."},
      {"over the overall limit", "slow/Android/07", brief,
       "The download took too long and was stopped. Please try again on a better connection."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Built again for each case because the settings belong to the service. The cases share
    // cache_, but their addresses differ, so a partial file from one is not resumed by the next.
    CurlDownloadService service(cache_.path(), c.settings, Trust());
    auto request = Get(service, server_->Url(c.path));
    EXPECT_EQ(request->Error(), c.error);
    EXPECT_TRUE(NothingCached(cache_.path()));
  }
}

TEST_F(Download, CutTransferResumesWithARangeOfTheSameVersion) {
  const std::string url = server_->Url("cutonce/Android/11");
  const std::string whole = testing::ReadBytes(*content_ / "Android/11");
  CurlDownloadService service(cache_.path(), Quick(), Trust());
  auto cut = Get(service, url);
  EXPECT_EQ(cut->Error(), "The download was cut off before the whole week pack arrived.");
  const std::string key = CacheKey(url, 0);
  // The partial file holds the bytes so far; the info file beside it lets the next try ask for the
  // rest of the same version.
  EXPECT_EQ(ListFiles(cache_.path()),
            (std::vector<std::string>{key + ".partial", key + ".partial-info"}));
  // The server cut at half the pack, and each byte sent up to there was kept.
  EXPECT_EQ(testing::ReadBytes(cache_ / (key + ".partial")), whole.substr(0, whole.size() / 2));

  LogCapture log;
  auto resumed = Get(service, url);
  ASSERT_TRUE(resumed->Pack()) << resumed->Error();
  // Byte ranges count from 0, so the number of bytes held is also the next one to ask for. For a
  // pack of 1001 bytes, half is 500: bytes 0 to 499 are kept and the request says "bytes=500-".
  EXPECT_EQ(server_->LastRange("Android/11"), "bytes=" + std::to_string(whole.size() / 2) + "-");
  EXPECT_TRUE(log.Contains("Resuming the week pack at byte " + std::to_string(whole.size() / 2)));
  EXPECT_EQ(ListFiles(cache_.path()), Cached(url));
  // The two parts joined give the exact pack: no byte doubled or lost at the seam.
  EXPECT_EQ(testing::ReadBytes(cache_ / (key + ".pack")), whole);
}

TEST_F(Download, PackChangedBetweenTriesStartsAgain) {
  const std::string url = server_->Url("cutonce/Android/12");
  CurlDownloadService service(cache_.path(), Quick(), Trust());
  // Leaves half of the old pack in the cache, for the next try to build on.
  ASSERT_FALSE(Get(service, url)->Pack());
  // The broadcaster replaces the pack before the next try.
  auto entries = testing::WeekEntries();
  entries.push_back({"Shuffle/pear.png", "\x89PNG pear"});
  WriteSignedPack(*content_ / "Android/12", entries);
  auto again = Get(service, url);
  ASSERT_TRUE(again->Pack()) << again->Error();
  EXPECT_NE(server_->LastRange("Android/12"), "none");  // it asked to resume, and was refused
  EXPECT_TRUE(again->Pack()->Find("pear", AssetKind::Picture));
  // The old half must be thrown away completely; new bytes added after it would not equal the file
  // on the server.
  EXPECT_EQ(testing::ReadBytes(cache_ / (CacheKey(url, 0) + ".pack")),
            testing::ReadBytes(*content_ / "Android/12"));
}

TEST_F(Download, NoRoomIsReportedWithTheFigures) {
  TransferSettings full = Quick();
  // Stands in for the real disk and reports 1000 free bytes, whichever descriptor it is asked
  // about.
  full.free_space = [](int) { return uint64_t{1000}; };
  CurlDownloadService service(cache_.path(), full, Trust());
  LogCapture log;
  auto request = Get(service, server_->Url("Android/07"));
  EXPECT_EQ(request->Error(), "There is not enough free space on this device for the week pack.");
  const uint64_t size = fs::file_size(*content_ / "Android/07");
  // The sum still missing, margin included. With a pack of 5000 bytes and a margin of 2000, 7000
  // are needed, 1000 are free and 6000 have to be freed.
  EXPECT_EQ(request->BytesToFree(), size + full.space_margin_bytes - 1000);
  EXPECT_TRUE(log.Contains("Not enough free space for the week pack: need " +
                           std::to_string(size + full.space_margin_bytes) +
                           " bytes, free 1000 bytes"));
  EXPECT_TRUE(ListFiles(cache_.path()).empty());
}

// A disk that fails the syncs made while the pack arrives: the pack is never installed,
// and the child hears the usual reason.
TEST_F(Download, AFailedSyncBehindTheTransferStopsTheInstall) {
  struct Case {
    const char* label;
    bool only_last;  // the syncs made midway succeed
    int err;
    const char* error;
    const char* detail;
  };
  const Case cases[] = {
      {"every sync fails", false, EIO,
       "The week pack could not be saved on this device (writing the cache failed).",
       "sync: Input/output error"},
      {"the last sync finds the disk full", true, ENOSPC,
       "The week pack could not be saved on this device (the storage is full).",
       "sync: No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TransferSettings failing = Quick();
    // With a threshold of one byte, syncs start while data is still arriving and not just at the
    // end.
    failing.write_behind_bytes = 1;
    // whole marks the last sync. With only_last set, those midway return 0 and the last returns
    // ENOSPC; without it every sync returns EIO. c is held by reference, which holds because the
    // service ends within the same turn of the loop.
    failing.sync_behind = [&c](int, bool whole) { return whole || !c.only_last ? c.err : 0; };
    CurlDownloadService service(cache_.path(), failing, Trust());
    LogCapture log;
    const std::string url = server_->Url("Android/07");
    auto request = Get(service, url);
    EXPECT_EQ(request->Error(), c.error);
    EXPECT_FALSE(request->Pack());
    EXPECT_TRUE(log.Contains("Download failed: " + url + ": " + c.detail));
    // Stricter than NothingCached: after a failed sync the partial file must go too, since its
    // bytes may not have reached the disk.
    EXPECT_TRUE(ListFiles(cache_.path()).empty());
  }
}

// The signature written beside a partial file while the pack comes is installed only when
// it holds the bytes Commit is given; one left by an earlier try is never taken.
TEST_F(Download, AStagedSignatureIsInstalledOnlyWhenItIsTheSame) {
  const std::string pack = *content_ / "Android/07";
  const std::string signature = testing::ReadBytes(pack + ".sig");
  const std::string url = server_->Url("Android/07");
  struct Case {
    const char* label;
    std::string staged;  // empty: none
    bool before_open;    // left by an earlier try
  };
  const Case cases[] = {
      {"the same signature", signature, false},
      {"other bytes", "not the signature", false},
      {"the same signature, cut short", signature.substr(0, 10), false},
      {"none", "", false},
      {"left by an earlier try", signature, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir cache;
    const std::string staged = cache / (CacheKey(url, 0) + ".partial-sig");
    // Put there before the partial file is opened. It has the right bytes, and OpenPartial must
    // still remove it, as the check after the open shows.
    if (c.before_open) testing::WriteBytes(staged, c.staged);
    PackCache packs(cache.path(), Trust());
    PackCache::Partial partial;
    std::string error;
    ASSERT_TRUE(packs.OpenPartial(url, 0, &partial, &error)) << error;
    EXPECT_FALSE(fs::exists(staged));
    const std::string bytes = testing::ReadBytes(pack);
    // Writes through the cache's own descriptor, in place of a transfer.
    ASSERT_EQ(::write(partial.fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // An empty staged text means that none is written, and the early case has had its file
    // already, so both reach Commit with no staged signature.
    if (!c.staged.empty() && !c.before_open) {
      ASSERT_TRUE(packs.StageSignature(partial.path, c.staged));
    }
    // Commit gets the true signature in every case, so the installed .sig must equal it whatever
    // was staged: a wrong or shortened file is passed over, not trusted.
    ASSERT_TRUE(packs.Commit(&partial, url, 0, "07", signature, &error)) << error;
    EXPECT_EQ(testing::ReadBytes(cache / (CacheKey(url, 0) + ".sig")), signature);
    // Just the two final files: the staged signature was either turned into the .sig or removed.
    EXPECT_EQ(ListFiles(cache.path()), Cached(url));
  }
}

// A partial file dropped or kept for resuming takes its staged signature with it, and gets
// none staged afterwards.
TEST_F(Download, AStagedSignatureGoesWithItsPartialFile) {
  const std::string url = server_->Url("Android/07");
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "dropped");
    TempDir cache;
    PackCache packs(cache.path(), Trust());
    PackCache::Partial partial;
    std::string error;
    ASSERT_TRUE(packs.OpenPartial(url, 0, &partial, &error)) << error;
    ASSERT_EQ(::write(partial.fd, "half", 4), 4);
    // Copied first, because the call below is given the Partial by pointer and the path is needed
    // after it.
    const std::string path = partial.path;
    ASSERT_TRUE(packs.StageSignature(path, "signature"));
    // The ETag keeps the quotes that are part of its value in HTTP.
    if (keep) packs.KeepPartial(&partial, {"\"v1\"", ""});
    else packs.DropPartial(&partial);
    // A signature that arrives late, after the partial file was given up, is turned away;
    // otherwise it would lie in the cache with no pack to belong to.
    EXPECT_FALSE(packs.StageSignature(path, "signature"));
    for (const auto& file : ListFiles(cache.path())) EXPECT_FALSE(file.ends_with(".partial-sig"));
  }
}

TEST_F(Download, OnlySignedPacksThatPassTheChecksAreCached) {
  const char* not_signed = "The week pack is not signed (its signature was not found) and was refused.";
  const char* mismatch =
      "The week pack's signature does not match (the pack was changed or does not come from "
      "the programme) and it was refused.";
  PackTrust stranger = Trust();
  // One flipped bit makes it a different key, so packs signed by the suite no longer verify.
  stranger.public_key[0] ^= 1;
  // A content check answers with an empty text to accept, or with the reason, which becomes the
  // request's error word for word. For week 13 it looks for a text named "week_13", which the
  // fixture pack does not have.
  auto picky = [](WeekPack& pack) -> std::string {
    std::string record = "week_" + pack.Name();
    return pack.Find(record, AssetKind::Text) ? "" : record + " is missing";
  };
  struct Case {
    const char* label;
    std::string path;
    PackTrust trust;
    std::string error;
  } cases[] = {
      {"no signature", "Android/09", Trust(), not_signed},
      {"another pack's signature", "Android/10", Trust(), mismatch},
      {"another key", "Android/07", stranger, mismatch},
      {"fails the content checks", "Android/13", Trust(picky), "week_13 is missing"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    EventRecorder events;
    CurlDownloadService service(cache_.path(), Trusting(), c.trust);
    auto request = Get(service, nginx_->Url(c.path));
    EXPECT_EQ(request->Error(), c.error);
    EXPECT_FALSE(request->Pack());
    // These packs arrived whole, so there is nothing worth resuming and the folder must be empty,
    // partial files included.
    EXPECT_TRUE(ListFiles(cache_.path()).empty());
    EXPECT_TRUE(events.Of<PackInstalledEvent>().empty());
  }
  // A pack cached by a build with laxer checks is dropped and fetched again.
  const std::string url = nginx_->Url("Android/13");
  {
    CurlDownloadService lax(cache_.path(), Trusting(), Trust());
    // The same pack passes without the extra check, which puts into the cache a copy that the
    // stricter service will not take.
    ASSERT_TRUE(Get(lax, url)->Pack());
  }
  CurlDownloadService strict(cache_.path(), Trusting(), Trust(picky));
  const int hits = nginx_->Hits("Android/13");
  LogCapture log;
  // Refused twice over: the cached copy fails the check and is dropped, then the fresh one fails
  // it too. That is why there is one more hit and still an error.
  EXPECT_EQ(Get(strict, url)->Error(), "week_13 is missing");
  EXPECT_TRUE(log.Contains("Cached week pack dropped, fetching it again: week_13 is missing"));
  EXPECT_EQ(nginx_->Hits("Android/13"), hits + 1);
  EXPECT_TRUE(ListFiles(cache_.path()).empty());
}

// The signature is fetched beside the pack: when it comes after the pack's bytes, they
// wait for its check, which gives the same verdict.
TEST_F(Download, SignatureArrivingAfterThePackIsCheckedAllTheSame) {
  PackTrust stranger = Trust();
  stranger.public_key[0] ^= 1;
  struct Case {
    const char* label;
    std::string path;
    PackTrust trust;
    std::string error;
  } cases[] = {
      {"signed", "latesig/Android/07", Trust(), ""},
      {"another key", "latesig/Android/07", stranger,
       "The week pack's signature does not match (the pack was changed or does not come from "
       "the programme) and it was refused."},
      {"no signature", "latesig/Android/09", Trust(),
       "The week pack is not signed (its signature was not found) and was refused."},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A folder for each case, because the first two use the same address and would otherwise meet
    // each other's cached pack.
    TempDir cache;
    EventRecorder events;
    {
      CurlDownloadService service(cache.path(), Quick(), c.trust);
      auto request = Get(service, server_->Url(c.path));
      EXPECT_EQ(request->Error(), c.error);
      // In this table an empty error means success, and the pack, the event count and the files
      // are all tested against that one fact.
      EXPECT_EQ(request->Pack() != nullptr, c.error.empty());
      EXPECT_EQ(events.Of<PackInstalledEvent>().size(), c.error.empty() ? 1u : 0u);
      EXPECT_EQ(ListFiles(cache.path()).empty(), !c.error.empty());
    }
    if (!c.error.empty()) continue;
    // A new service has to accept the cached pair under the same trust, so a pack that was
    // installed before its signature was settled would be found out here.
    CurlDownloadService again(cache.path(), Quick(), c.trust);  // what was cached passes again
    auto cached = Get(again, server_->Url(c.path));
    EXPECT_TRUE(cached->Pack()) << cached->Error();
    EXPECT_TRUE(cached->FromCache());
  }
}

TEST_F(Download, CancelStopsAtOnceDropsThePartialFileAndFreesTheWorker) {
  TransferSettings patient = Quick();
  // The trickling server would normally be stopped after one second; a window of 600 keeps it
  // running until the test cancels it.
  patient.floor_window_seconds = 600;
  CurlDownloadService service(cache_.path(), patient, Trust());
  auto slow = service.Fetch(server_->Url("trickle/Android/14"), 0);
  auto queued = service.Fetch(server_->Url("trickle/Android/15"), 0);
  // Third in line behind two trickling fetches. It can finish soon only if both cancels work and
  // the worker is free again.
  auto next = service.Fetch(server_->Url("Android/14"), 0);
  queued->Cancel();  // cancelled while waiting: never started
  auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  // Cancelling before any data came would not test the partial file, so this waits for progress.
  while (slow->Progress() == 0.0f && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_GT(slow->Progress(), 0.0f);
  slow->Cancel();
  WaitDone(slow);
  WaitDone(queued);
  EXPECT_EQ(slow->Error(), "The download was cancelled.");
  EXPECT_EQ(queued->Error(), "The download was cancelled.");
  // No request for week 15 reached the server, so the cancelled fetch was dropped from the queue
  // without being started.
  EXPECT_EQ(server_->Hits("Android/15"), 0);
  WaitDone(next);
  ASSERT_TRUE(next->Pack()) << next->Error();
  // Only the pack fetched last is there. The partial file of the cancelled transfer had a
  // different key and would show up in this list.
  EXPECT_EQ(ListFiles(cache_.path()), Cached(server_->Url("Android/14")));
}

TEST_F(Download, FetchesWithTheGivenCaOnlyAndReusesTheCache) {
  const std::string url = nginx_->Url("Android/08");
  {
    // Without the CA of this run the certificate of nginx must be refused, which shows that the
    // later success is owed to that setting.
    CurlDownloadService strict(cache_.path(), Quick(), Trust());
    EXPECT_EQ(Get(strict, url)->Error(),
              "The secure connection to the content server failed (its certificate could not be "
              "verified).");
  }
  CurlDownloadService service(cache_.path(), Trusting(), Trust());
  auto fetched = Get(service, url);
  ASSERT_TRUE(fetched->Pack()) << fetched->Error();
  EXPECT_EQ(ListFiles(cache_.path()), Cached(url));
  EXPECT_TRUE(Get(service, url)->FromCache());
  // The last answer logged for the pack is still the full 200, as the repeat came from the cache.
  EXPECT_EQ(nginx_->Statuses("Android/08").back(), 200);
  // An unsigned pack: its signature is not there (404), and nothing is cached.
  EXPECT_EQ(Get(service, nginx_->Url("Android/09"))->Error(),
            "The week pack is not signed (its signature was not found) and was refused.");
  EXPECT_EQ(nginx_->Statuses("Android/09.sig").back(), 404);
  EXPECT_EQ(ListFiles(cache_.path()), Cached(url));
}

// The pack index is asked for with the ETag of the last answer: nginx says 304 while it is
// unchanged. A missing file is an answer; no connection is not.
TEST_F(Download, SmallFilesAreAskedForOnlyWhenChanged) {
  CurlDownloadService service(cache_.path(), Trusting(), Trust());
  // Like WaitDone, but for small text requests. It hands the request back even when the minute is
  // up, and the checks that follow then fail.
  auto wait = [](const std::shared_ptr<TextRequest>& r) {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!r->IsDone() && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return r;
  };
  auto first = wait(service.FetchText(nginx_->Url("Android/index"), 4096, ""));
  ASSERT_EQ(first->Error(), "");
  EXPECT_EQ(first->Text(), "brivo-pack-index 1\n");
  EXPECT_FALSE(first->NotModified());
  ASSERT_FALSE(first->Etag().empty());
  auto again = wait(service.FetchText(nginx_->Url("Android/index"), 4096, first->Etag()));
  EXPECT_EQ(again->Error(), "");
  // An unchanged file comes back with no text, so the caller has to keep the copy from the earlier
  // answer.
  EXPECT_TRUE(again->NotModified());
  EXPECT_EQ(again->Text(), "");
  // An ETag the server does not know gets the whole file again, just as no ETag does.
  auto stale = wait(service.FetchText(nginx_->Url("Android/index"), 4096, "\"older\""));
  EXPECT_FALSE(stale->NotModified());
  EXPECT_EQ(stale->Text(), "brivo-pack-index 1\n");
  EXPECT_EQ(nginx_->Statuses("Android/index"), (std::vector<int>{200, 304, 200}));

  auto missing = wait(service.FetchText(nginx_->Url("Android/none"), 4096, ""));
  EXPECT_NE(missing->Error(), "");
  // Both this request and the next end in an error. Answered() tells them apart: here the server
  // said the file is not there, below no server spoke at all.
  EXPECT_TRUE(missing->Answered());
  auto unreachable = wait(service.FetchText(
      "https://127.0.0.1:" + std::to_string(testing::ClosedPort()) + "/Android/index", 4096, ""));
  EXPECT_NE(unreachable->Error(), "");
  EXPECT_FALSE(unreachable->Answered());
}

// A transfer cut off midway leaves the bytes so far with the server's validators; the
// next try asks nginx for the rest of that version and gets it (206), or the whole pack
// (200) when the pack there is another version now.
TEST_F(Download, NginxSendsTheRestOfTheSameVersionOnly) {
  const std::string url = nginx_->Url("Android/15");
  const std::string whole = testing::ReadBytes(*content_ / "Android/15");
  std::string probe;
  std::atomic<bool> no{false};
  // Fetches the pack once into memory, just to learn the validators nginx gives for it; the rows
  // below build on them.
  TransferResult head = TransferToMemory(url, &probe, uint64_t{1} << 30, Trusting(), no);
  ASSERT_EQ(head.error, "");
  ASSERT_FALSE(head.validators.etag.empty());
  Validators other = head.validators;
  // Only the ETag is changed, so it alone must be enough for the server to see another version.
  other.etag = "\"another-version\"";
  struct Case {
    const char* label;
    Validators have;
    int status;
  } cases[] = {{"same version", head.validators, 206}, {"another version", other, 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir cache;
    {
      PackCache partial_cache(cache.path(), Trust());
      PackCache::Partial partial;
      std::string error;
      ASSERT_TRUE(partial_cache.OpenPartial(url, 0, &partial, &error)) << error;
      const std::string half = whole.substr(0, whole.size() / 2);
      // Builds by hand what an interrupted transfer leaves: a true first half, kept with the
      // validators of the row.
      ASSERT_EQ(::write(partial.fd, half.data(), half.size()), static_cast<ssize_t>(half.size()));
      partial_cache.KeepPartial(&partial, c.have);
    }
    // Taken after the probe, which was logged too, so the one new status below belongs to the
    // resumed fetch.
    const size_t before = nginx_->Statuses("Android/15").size();
    LogCapture log;
    CurlDownloadService service(cache.path(), Trusting(), Trust());
    auto resumed = Get(service, url);
    ASSERT_TRUE(resumed->Pack()) << resumed->Error();
    // Expected in both cases: the client asks to resume either way, and it is the server's answer
    // that decides.
    EXPECT_TRUE(log.Contains("Resuming the week pack at byte " + std::to_string(whole.size() / 2)));
    auto statuses = nginx_->Statuses("Android/15");
    ASSERT_EQ(statuses.size(), before + 1);
    EXPECT_EQ(statuses.back(), c.status);
    // After 206 the rest is added to the half; after 200 the half must be discarded first, or the
    // file would come out half a pack too long.
    EXPECT_EQ(testing::ReadBytes(cache / (CacheKey(url, 0) + ".pack")), whole);
  }
}

// The programme's signed index names each week's version and pack hash; what the app has
// seen of it is kept in a file of its own. A pack is installed only as the week and the
// highest version seen for it: an older one, or another week's, is refused and the cached
// pack kept, also once the week was removed and the cache cleared.
class PackVersionsTest : public Download {
 protected:
  // An index line for the file as it is now; hash and size are read from it, so the entry is out
  // of date if the pack is rewritten later.
  PackIndexEntry Entry(int week, uint32_t version, const std::string& pack) {
    return {week, version, FileSha256(pack), fs::file_size(pack)};
  }
  // Links the version record to the install step. The function keeps a reference, so versions must
  // outlive the service that is given this trust; the tests declare it first.
  PackTrust Guarded(PackVersions& versions) {
    PackTrust trust = Trust();
    trust.admit = [&versions](const std::string& file, const std::string& name, const std::string& sha) {
      EXPECT_EQ(sha, FileSha256(file));  // taken as the bytes came, it is the file's
      // The pack's name is its week with two digits, and stoi reads in base ten, so "07" gives 7.
      return versions.Admit(std::stoi(name), sha);
    };
    return trust;
  }
  TempDir data_;
};

TEST_F(PackVersionsTest, OnlyTheHighestVersionSeenIsEverInstalled) {
  // The server's week 07 goes from version 1 to 2; a stale mirror still has version 1.
  TempDir site;
  fs::create_directories(site / "Android");
  const std::string v1 = site / "v1", v2 = site / "v2", pack = site / "Android/07";
  WriteSignedPack(v1);
  auto entries = testing::WeekEntries();
  entries.push_back({"Shuffle/pear.png", "\x89PNG pear"});
  WriteSignedPack(v2, entries);
  // Swaps pack and signature together. With the signature of the other version left in place, the
  // refusal would be for the signature and the version rule would go untested.
  auto serve = [&](const std::string& which) {
    fs::copy_file(which, pack, fs::copy_options::overwrite_existing);
    fs::copy_file(which + ".sig", pack + ".sig", fs::copy_options::overwrite_existing);
  };
  const std::string url = "file://" + pack;
  const std::string state = data_ / "pack-versions.txt";
  const std::string refused =
      "The week pack is not the programme's current one for this week (an older version, or "
      "another week's pack) and was refused.";
  {
    PackVersions versions(state);
    // Returns the weeks for which the index brought something newer: week 7 now and again for
    // version 2, but nobody when version 1 is offered later.
    EXPECT_EQ(versions.Observe({{7, Entry(7, 1, v1)}}), (std::vector<int>{7}));
    CurlDownloadService service(cache_.path(), Quick(), Guarded(versions));
    serve(v1);
    ASSERT_TRUE(Get(service, url)->Pack());
    EXPECT_EQ(versions.Of(7)->installed, 1u);
    // Version 2 has been seen but not fetched. Seeing it is enough to shut out version 1 from here
    // on.
    EXPECT_EQ(versions.Observe({{7, Entry(7, 2, v2)}}), (std::vector<int>{7}));
  }
  // A later run: the version seen is still known. The parent removes the week, and the
  // stale mirror offers version 1, with an index of its own.
  PackVersions versions(state);
  ASSERT_TRUE(versions.Of(7));
  // Read back from the state file by a new object, since the first one ended with the block above.
  EXPECT_EQ(versions.Of(7)->highest, 2u);
  LogCapture log;
  EXPECT_TRUE(versions.Observe({{7, Entry(7, 1, v1)}}).empty());
  EXPECT_TRUE(log.Contains("Week pack downgrade refused: week 07 version 1 offered, version 2 already seen"));
  EXPECT_EQ(versions.Of(7)->highest, 2u);
  CurlDownloadService service(cache_.path(), Quick(), Guarded(versions));
  // Empties the pack folder only. The version record lies in data_, so clearing the cache does not
  // open the way for an old pack.
  service.ClearCache();
  auto old = Get(service, url);
  // The pack is whole and correctly signed; what rules it out is that its hash is not the one
  // recorded for version 2.
  EXPECT_EQ(old->Error(), refused);
  EXPECT_TRUE(NothingCached(cache_.path()));
  // Week 08's pack (signed, and passing every check) offered as week 07.
  fs::copy_file(*content_ / "Android/08", pack, fs::copy_options::overwrite_existing);
  fs::copy_file(*content_ / "Android/08.sig", pack + ".sig", fs::copy_options::overwrite_existing);
  EXPECT_EQ(Get(service, url)->Error(), refused);
  // Version 2 itself is installed, and then a downgrade leaves it in the cache.
  serve(v2);
  auto current = Get(service, url);
  ASSERT_TRUE(current->Pack()) << current->Error();
  // Goes from 1 to 2 only now, when the pack is installed; highest was already 2 when the index
  // was seen.
  EXPECT_EQ(versions.Of(7)->installed, 2u);
  const std::string cached = testing::ReadBytes(cache_ / (CacheKey(url, 0) + ".pack"));
  EXPECT_EQ(cached, testing::ReadBytes(v2));
  serve(v1);
  // Fetching again (no cache hit for another version key) keeps the cached version 2.
  EXPECT_EQ(Get(service, url, 1)->Error(), refused);
  // The refused fetch used version key 1, and the entry under key 0 must not have been touched by
  // it.
  EXPECT_EQ(testing::ReadBytes(cache_ / (CacheKey(url, 0) + ".pack")), cached);
  EXPECT_TRUE(log.Contains("Week pack downgrade refused: week 07 offered a pack that is not version 2"));
}

TEST(PackIndex, ReadsWhatItWritesAndRefusesAnythingElse) {
  const std::string sha(64, 'a');
  // The week stands both as the map key and inside the entry. The text form below writes it once,
  // padded to two digits, and parsing must fill in both again.
  PackIndex index = {{7, {7, 3, sha, 100}}, {12, {12, 1, std::string(64, 'b'), 5}}};
  std::string text = FormatPackIndex(index);
  EXPECT_EQ(text, "brivo-pack-index 1\n07 3 " + sha + " 100\n12 1 " + std::string(64, 'b') + " 5\n");
  std::string error;
  EXPECT_EQ(ParsePackIndex(text, &error), index) << error;
  // Starts with a space, so a case adds it right after its own week and version: "53 1" becomes a
  // line that is correct except for the week.
  const std::string line = " " + sha + " 100\n";
  struct Case {
    const char* label;
    std::string text;
    std::string error;
  } cases[] = {
      {"empty", "", "the pack index is empty"},
      {"another header", "brivo-pack-index 2\n", "not a pack index (first line is not \"brivo-pack-index 1\")"},
      {"week 0", "brivo-pack-index 1\n00 1" + line, "line 2 is not \"NN version sha256 size\""},
      {"week 53", "brivo-pack-index 1\n53 1" + line, "line 2 is not \"NN version sha256 size\""},
      {"version 0", "brivo-pack-index 1\n07 0" + line, "line 2 is not \"NN version sha256 size\""},
      {"short hash", "brivo-pack-index 1\n07 1 abc 100\n", "line 2 is not \"NN version sha256 size\""},
      {"extra field", "brivo-pack-index 1\n07 1 " + sha + " 100 x\n", "line 2 is not \"NN version sha256 size\""},
      {"week twice", "brivo-pack-index 1\n07 1" + line + "07 2" + line, "week 07 is listed twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string why;
    // One bad line refuses the whole index; the good line before a repeated week is not handed out
    // on its own.
    EXPECT_FALSE(ParsePackIndex(c.text, &why));
    EXPECT_EQ(why, c.error);
  }
  // The signature covers every byte: a version changed after signing does not verify.
  std::string secret, pub;
  ASSERT_TRUE(MakePackKeyPair(&secret, &pub));
  std::string sig = SignBytes(text, secret, &error);
  auto key = *ParsePackPublicKey(pub);
  EXPECT_EQ(VerifySignedBytes(text, sig, key), "");
  std::string altered = text;
  // The header takes 19 characters, so "07 3" is found at 19 and the version digit is at 22. With
  // '4' there the text is still a well-formed index, and only the signature can give the change
  // away.
  altered[altered.find("07 3") + 3] = '4';
  EXPECT_NE(VerifySignedBytes(altered, sig, key), "");
}

TEST(CacheFolder, FollowsXdgThenHome) {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  // Copied before setenv, which may make the pointers from getenv invalid. Afterwards xdg and home
  // are used just to tell whether the variable was set at all.
  std::string saved_xdg = xdg ? xdg : "", saved_home = home ? home : "";
  ::setenv("XDG_CACHE_HOME", "/x/cache", 1);
  ::setenv("HOME", "/home/kid", 1);
  EXPECT_EQ(DefaultCacheFolder(), "/x/cache/brivo/packs");
  ::setenv("XDG_CACHE_HOME", "", 1);
  // An empty XDG_CACHE_HOME counts as not set, so the folder under HOME is used.
  EXPECT_EQ(DefaultCacheFolder(), "/home/kid/.cache/brivo/packs");
  // A variable that was absent is removed again rather than left empty, so that later tests in
  // this process see the environment they started with.
  if (xdg) ::setenv("XDG_CACHE_HOME", saved_xdg.c_str(), 1); else ::unsetenv("XDG_CACHE_HOME");
  if (home) ::setenv("HOME", saved_home.c_str(), 1); else ::unsetenv("HOME");
}

TEST(CacheFolder, KeysHideTheAddress) {
  std::string key = CacheKey("https://example.org/Android/07", 0);
  // Sixteen hex digits whatever the length of the address, so the key is a valid file name and
  // shows nothing of the host or path.
  EXPECT_EQ(key.size(), 16u);
  EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(key, CacheKey("https://example.org/Android/07", 1));
  EXPECT_NE(key, CacheKey("https://example.org/Android/08", 0));
  // The same address and version must give the same key each time, or a later run would not find
  // the packs it has cached.
  EXPECT_EQ(key, CacheKey("https://example.org/Android/07", 0));
}

}  // namespace
}  // namespace brivo
