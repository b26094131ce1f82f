// Keeping the week packs on the device fresh from the programme's signed index: asked for
// when the week selection opens, at most once a day and only if changed; a newer version of
// a cached week fetched in the background and handed over once, between games.
#include "core/pack_updates.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>

#include "support/engine_fixture.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "packs/pack_index.h"
#include "packs/week_pack.h"

namespace brivo {
namespace {

// A text reply that is complete from the start, so the Poll right after a request can already use
// it.
struct Answer : TextRequest {
  bool IsDone() const override { return true; }
  std::string Error() const override { return error; }
  bool NotModified() const override { return not_modified; }
  // A 404 sets both error and missing and counts as an answer, while an unreachable server sets
  // only error. The difference decides whether the next opening on the same day asks again.
  bool Answered() const override { return error.empty() || missing; }
  std::string Text() const override { return text; }
  std::string Etag() const override { return etag; }
  std::string error, text, etag;
  bool not_modified = false, missing = false;
};

// A finished download. Having no pack is what makes it a failed one, with the error "refused".
struct Done : DownloadRequest {
  bool IsDone() const override { return true; }
  float Progress() const override { return 1; }
  std::string Error() const override { return pack ? "" : "refused"; }
  std::shared_ptr<WeekPack> Pack() const override { return pack; }
  std::shared_ptr<WeekPack> pack;
};

// The server as the updater sees it: an index and its signature (or no connection), and
// packs that arrive at once.
class Server : public DownloadService {
 public:
  std::shared_ptr<DownloadRequest> Fetch(const std::string&, uint32_t) override { return nullptr; }
  void SetCacheCompression(bool) override {}
  void ClearCache() override {}
  // Notes the url before anything else, so a refused refresh is recorded too. Without on_refresh
  // the request ends with no pack.
  std::shared_ptr<DownloadRequest> Refresh(const std::string& url, uint32_t) override {
    refreshed.push_back(url);
    auto r = std::make_shared<Done>();
    if (on_refresh) r->pack = on_refresh(url);
    return r;
  }
  // The order of the branches matters. Being offline wins over a missing index, and both apply to
  // the signature as well. The signature is served before etags are compared, so it never comes
  // back as not modified. An empty etag, as sent on the first request, always gets the full index.
  std::shared_ptr<TextRequest> FetchText(const std::string& url, uint64_t, const std::string& etag) override {
    asked.push_back({url, etag});
    auto r = std::make_shared<Answer>();
    if (offline) r->error = "The content server could not be reached.";
    else if (no_index) r->error = "The week pack was not found on the server (404).", r->missing = true;
    else if (url.ends_with(".sig")) r->text = signature;
    else if (!etag.empty() && etag == current_etag) r->not_modified = true;
    else r->text = index, r->etag = current_etag;
    return r;
  }
  std::vector<std::pair<std::string, std::string>> asked;  // url, etag sent
  std::vector<std::string> refreshed;
  // A test that publishes a new index has to change current_etag too. A caller sending "one" is
  // otherwise told that nothing changed, whatever index holds.
  std::string index, signature, current_etag = "\"one\"";
  bool offline = false, no_index = false;
  std::function<std::shared_ptr<WeekPack>(const std::string&)> on_refresh;
};

// The device's pack cache cut down to a map from url to hash. A url with an entry counts as
// cached, with a fixed size of 100.
class Store : public PackStore {
 public:
  std::optional<uint64_t> CachedSize(const std::string& url, uint32_t) const override {
    return sha.count(url) ? std::optional<uint64_t>(100) : std::nullopt;
  }
  // An empty string means that no pack is cached under this url.
  std::string CachedSha256(const std::string& url, uint32_t) const override {
    auto it = sha.find(url);
    return it == sha.end() ? "" : it->second;
  }
  bool Remove(const std::string& url, uint32_t) override { return sha.erase(url) > 0; }
  uint64_t FreeSpace() const override { return 1 << 30; }
  std::map<std::string, std::string> sha;
};

const std::string kBase = "https://cdn.example/";
// Each has 64 characters, the length of a SHA-256 in hex, and they differ so that a mix-up of
// versions shows.
const std::string kV1(64, '1'), kV2(64, '2'), kOther(64, '8');

class PackUpdatesTest : public test::EngineFixture {
 protected:
  PackUpdatesTest() {
    // With virtual time OpenAfter can jump whole days without waiting.
    engine_.clock.SetVirtual(true, 60);
    engine_.clock.BeginFrame();
  }
  // Signs exactly the bytes that will be served, since a signature over any other text would not
  // match.
  void Publish(const PackIndex& index) {
    server_.index = FormatPackIndex(index);
    std::string error;
    server_.signature = SignBytes(server_.index, secret_, &error);
  }
  // The week selection opens after this many seconds more, and a frame runs.
  void OpenAfter(int64_t seconds) {
    engine_.clock.AdvanceTo(engine_.clock.Now() + seconds * Clock::kTicksPerSecond);
    updates_.WeekSelectionOpened(engine_.clock.CalendarSeconds());
    updates_.Poll(engine_.clock.CalendarSeconds());
  }
  // The last match wins, so this is the etag of the latest index request. "(none)" means no
  // request at all, unlike the empty etag of a first request.
  std::string LastIndexEtag() const {
    std::string etag = "(none)";
    for (const auto& [url, sent] : server_.asked)
      if (url == kBase + "Android/index") etag = sent;
    return etag;
  }
  // Compares the whole url, so requests for the signature, which ends in .sig, are not counted.
  size_t IndexRequests() const {
    size_t n = 0;
    for (const auto& [url, etag] : server_.asked) n += url == kBase + "Android/index";
    return n;
  }

  // Makes the pair in a constructor, so both halves belong together and are ready for the members
  // declared after keys_.
  struct Keys {
    Keys() {
      std::string pub;
      MakePackKeyPair(&secret, &pub);
      key = *ParsePackPublicKey(pub);
    }
    std::string secret;
    PackPublicKey key{};
  } keys_;
  // Members are built in the order they are declared. keys_ must stay above these two references,
  // and everything updates_ is given must stay above updates_.
  const std::string& secret_ = keys_.secret;
  const PackPublicKey& key_ = keys_.key;
  Server server_;
  Store store_;
  PackVersions versions_{""};
  PackUpdates updates_{server_, store_, versions_, kBase, key_};
};

TEST_F(PackUpdatesTest, IndexIsAskedForAtMostOnceADayAndOnlyIfChanged) {
  Publish({{7, {7, 1, kV1, 100}}});
  // after_seconds counts from the step before, and requests is a running total. Steps two and
  // three add 3600 and 82799 seconds, which is 86399 since the check and still under a day. One
  // second more makes 86400, and the second request goes out.
  struct Step {
    const char* label;
    int64_t after_seconds;
    bool offline, no_index;
    size_t requests;  // index requests so far
    std::string etag_sent;
  } steps[] = {
      {"first opening", 5, false, false, 1, ""},
      {"an hour later", 3600, false, false, 1, ""},
      {"just under a day after the check", 86400 - 3600 - 1, false, false, 1, ""},
      {"a day after the check: only if changed", 1, false, false, 2, "\"one\""},
      {"two days on, offline: nothing changes", 2 * 86400, true, false, 3, "\"one\""},
      {"the next opening asks again", 60, false, false, 4, "\"one\""},
      {"the same day again", 60, false, false, 4, "\"one\""},
      {"a day on, the index is gone (404)", 86400, false, true, 5, "\"one\""},
      {"not asked again that day", 60, false, false, 5, "\"one\""},
  };
  // An unreachable server does not use up the day's check, so the opening 60 seconds later asks
  // again and the total goes from 3 to 4. A 404 does use it up, and the total stays at 5.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.label);
    server_.offline = s.offline;
    server_.no_index = s.no_index;
    LogCapture log;
    OpenAfter(s.after_seconds);
    EXPECT_EQ(IndexRequests(), s.requests);
    EXPECT_EQ(LastIndexEtag(), s.etag_sent);
    if (s.offline) {
      EXPECT_TRUE(log.Contains("Pack index not checked: The content server could not be reached."));
    }
  }
  // Neither the offline step nor the 404 wipes what the first index taught about week 7.
  EXPECT_EQ(versions_.Of(7)->highest, 1u);
}

TEST_F(PackUpdatesTest, NewerVersionOfACachedWeekArrivesInTheBackgroundAndIsHandedOverOnce) {
  store_.sha[kBase + "Android/07"] = kV1;  // on the device since before any index
  const std::string sample = std::string(BRIVO_BINARY_DIR) + "/content/server/Android/07";
  if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no generated sample content: " << sample;
  auto pack = WeekPack::Open(sample, nullptr);
  ASSERT_TRUE(pack);
  // Plays the cache's part: version 2 is admitted first and its hash stored afterwards. An empty
  // string from Admit means accepted.
  server_.on_refresh = [&](const std::string& url) {
    // What the cache's last check does once the new pack passed the others.
    EXPECT_EQ(versions_.Admit(7, kV2), "");
    store_.sha[url] = kV2;
    return pack;
  };
  Publish({{7, {7, 1, kV1, 100}}, {8, {8, 1, kOther, 100}}});
  OpenAfter(1);
  EXPECT_TRUE(server_.refreshed.empty());  // week 07 is up to date; week 08 not on the device
  EXPECT_EQ(updates_.StatusOf(7).version, 1u);
  EXPECT_FALSE(updates_.StatusOf(7).update_available);

  Publish({{7, {7, 2, kV2, 100}}, {8, {8, 1, kOther, 100}}});
  server_.current_etag = "\"two\"";
  LogCapture log;
  // A full day has to pass since the last check, or no index would be requested.
  OpenAfter(86400);
  EXPECT_EQ(server_.refreshed, (std::vector<std::string>{kBase + "Android/07"}));
  EXPECT_TRUE(log.Contains("Week pack update started in the background: week 07 version 2"));
  // The Poll inside OpenAfter started the download. It takes this further one to find it done and
  // make the pack ready.
  updates_.Poll(engine_.clock.CalendarSeconds());
  EXPECT_TRUE(log.Contains("Week pack update ready: week 07 version 2"));
  // Week 8 is in the index but was never on the device, so nothing was fetched for it.
  EXPECT_EQ(updates_.TakeUpdate(8), nullptr);
  EXPECT_EQ(updates_.TakeUpdate(7), pack);
  EXPECT_EQ(updates_.TakeUpdate(7), nullptr);  // once
  EXPECT_EQ(updates_.StatusOf(7).version, 2u);
  EXPECT_FALSE(updates_.StatusOf(7).update_available);
}

TEST_F(PackUpdatesTest, ForgedOrOlderIndexChangesNothing) {
  store_.sha[kBase + "Android/07"] = kV2;
  Publish({{7, {7, 2, kV2, 100}}});
  OpenAfter(1);
  // The cached hash equals the one published for version 2, so week 7 counts as installed at 2
  // although nothing was downloaded.
  ASSERT_EQ(versions_.Of(7)->installed, 2u);
  struct Case {
    const char* label;
    std::function<void()> serve;
    std::string logged;
  } cases[] = {
      {"signed by someone else", [&] {
         Publish({{7, {7, 3, kOther, 100}}});
         std::string other_secret, other_pub, error;
         MakePackKeyPair(&other_secret, &other_pub);
         // Publish has just signed with the right key. Only the signature is replaced, over the
         // same bytes, so the key is the one thing wrong.
         server_.signature = SignBytes(server_.index, other_secret, &error);
       }, "Pack index refused: The signature does not match"},
      {"an older version, signed", [&] { Publish({{7, {7, 1, kV1, 100}}}); },
       "Week pack downgrade refused: week 07 version 1 offered, version 2 already seen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    c.serve();
    // A fresh etag gets the index sent in full, so the refusal is really reached.
    server_.current_etag += "x";
    LogCapture log;
    OpenAfter(2 * 86400);
    EXPECT_TRUE(log.Contains(c.logged));
    // The second case depends on this too: had the forged version 3 raised highest, the downgrade
    // message would not name version 2.
    EXPECT_EQ(versions_.Of(7)->highest, 2u);
    EXPECT_EQ(versions_.Of(7)->sha256, kV2);
    EXPECT_TRUE(server_.refreshed.empty());
  }
}

}  // namespace
}  // namespace brivo
