// The pack index asked for again before a pack it did not name is refused: what its answer
// does to the versions seen, the same on every platform.
#include "packs/index_recheck.h"

#include <gtest/gtest.h>

#include "engine/log.h"
#include "packs/pack_index.h"
#include "support/engine_fixture.h"

namespace brivo {
namespace {

const std::string kV1(64, '1'), kV2(64, '2'), kOther(64, '8');

struct KeyPair {
  KeyPair() {
    std::string pub;
    MakePackKeyPair(&secret, &pub);
    key = *ParsePackPublicKey(pub);
  }
  std::string Sign(const std::string& text) const {
    std::string error;
    return SignBytes(text, secret, &error);
  }
  std::string secret;
  PackPublicKey key{};
};

class IndexRecheckTest : public test::EngineFixture {
 protected:
  // Week 7 seen at version 1, as at the day's check.
  void SeenVersion1(PackVersions& versions) { versions.Observe({{7, {7, 1, kV1, 100}}}); }

  KeyPair build_, other_;
};

TEST_F(IndexRecheckTest, AskedForOnlyForAWeekPackTheIndexSeenDoesNotName) {
  PackVersions versions("");
  SeenVersion1(versions);
  struct Case {
    const char* name;
    std::string sha;
    bool wanted;
  } cases[] = {
      {"07", kV1, false},    // the version seen
      {"07", kV2, true},     // published since
      {"08", kOther, false}, // a week no index named takes any pack
      {"", kV2, false},
      {"7a", kV2, false},
      {"107", kV2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.name + "\" " + c.sha.substr(0, 1));
    EXPECT_EQ(IndexRecheckWanted(versions, c.name, c.sha), c.wanted);
  }
}

TEST_F(IndexRecheckTest, AnswerTakenOnlyWhenSignedByTheBuildsKeyAndAnIndex) {
  const std::string newer = FormatPackIndex({{7, {7, 2, kV2, 100}}, {9, {9, 1, kOther, 50}}});
  const std::string older = FormatPackIndex({{7, {7, 1, kOther, 100}}});
  struct Case {
    const char* label;
    std::string fetch_error, text, signature;
    bool no_key;
    std::string offered;  // the pack waiting on the answer
    bool taken, admitted;
    std::string logged;
  } cases[] = {
      {"a newer index", "", newer, build_.Sign(newer), false, kV2, true, true,
       "Pack index checked again for a pack it did not name: 2 weeks at a newer version"},
      {"not fetched", "The content server could not be reached.", "", "", false, kV2, false, false,
       "Pack index not checked again: The content server could not be reached."},
      {"signed with another key", "", newer, other_.Sign(newer), false, kV2, false, false, "Pack index refused: "},
      {"no signature", "", newer, "", false, kV2, false, false, "Pack index refused: "},
      {"changed after signing", "", newer + "\n", build_.Sign(newer), false, kV2, false, false,
       "Pack index refused: "},
      {"no valid key in the build", "", newer, build_.Sign(newer), true, kV2, false, false,
       "Pack index refused: no key"},
      {"signed, but not an index", "", "hello\n", build_.Sign("hello\n"), false, kV2, false, false,
       "Pack index refused: "},
      // Verified, but other bytes for the version seen: the versions keep what they had.
      {"the version seen with other bytes", "", older, build_.Sign(older), false, kOther, true, false,
       "names other bytes than before"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    PackVersions versions("");
    SeenVersion1(versions);
    LogCapture log;
    std::string error = TakeRecheckedIndex(c.fetch_error, c.text, c.signature, c.no_key ? nullptr : &build_.key,
                                           versions);
    EXPECT_EQ(error.empty(), c.taken) << error;
    EXPECT_EQ(versions.Admits(7, c.offered), c.admitted);
    EXPECT_EQ(versions.Admits(7, kV1), !c.admitted) << "the version seen before stays unless the index moved on";
    EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
  }
}

}  // namespace
}  // namespace brivo
