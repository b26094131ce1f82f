// Content records found through the record source: built-in resources or the week pack.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "content/record_sources.h"
#include "games/quiz/memory_game_setup.h"
#include "engine/log.h"
#include "screens/game_selection_setup.h"
#include "support/engine_fixture.h"

namespace brivo {
namespace {

// Stands in for both stores and notes every question put to it. Built-in records are found by
// their full path and pack records by name alone.
class FakeSource : public RecordAssetSource {
 public:
  bool local = false;
  // When false, PackText throws, which is different from an empty result for a record the loaded
  // pack does not have.
  bool pack_loaded = true;
  std::map<std::string, std::string> builtin, pack;
  // Filled before the lookup, so questions that find nothing or end in an exception are listed as
  // well, in the order asked.
  std::vector<std::string> asked;

  bool UseLocalResources() const override { return local; }
  std::optional<std::string> BuiltinText(const std::string& key) override {
    asked.push_back("builtin:" + key);
    auto it = builtin.find(key);
    return it == builtin.end() ? std::nullopt : std::optional(it->second);
  }
  std::optional<std::string> PackText(const std::string& name) override {
    asked.push_back("pack:" + name);
    if (!pack_loaded) throw std::runtime_error("no week pack is loaded");
    auto it = pack.find(name);
    return it == pack.end() ? std::nullopt : std::optional(it->second);
  }
};

// The two records differ in their title, which tells the tests which store answered.
const char* kWeek05 = "<GameSelectionSetup><Title>O gato</Title></GameSelectionSetup>";
const char* kWeek05Local = "<GameSelectionSetup><Title>local</Title></GameSelectionSetup>";

class AssetLoader : public test::EngineFixture {
 protected:
  void SetUp() override {
    source.builtin["WeekPacks/05/week_05"] = kWeek05Local;
    source.pack["week_05"] = kWeek05;
    // Hands over a plain pointer to a member of the fixture, so records may be loaded only while
    // this fixture is alive.
    SetRecordAssetSource(&source);
  }
  FakeSource source;
  LogCapture log;
};

TEST_F(AssetLoader, FromThePackByNameAlone) {
  // The path matches nothing on purpose: the pack is asked by the second argument alone.
  auto r = GameSelectionSetup::loadXml("Whatever/Path", "week_05");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Title, "O gato");
  EXPECT_EQ(r->Actor, "mais meh") << "missing element keeps the default";
  EXPECT_EQ(source.asked, std::vector<std::string>{"pack:week_05"});
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"Loading from Bundle:week_05"});
}

TEST_F(AssetLoader, FromTheBuiltinResourcesWhenLocalOrForced) {
  for (bool forced : {false, true}) {
    // Each pass turns on just one of the two switches, so either must be enough by itself: first
    // the source's local flag, then the forced argument.
    source.local = !forced;
    source.asked.clear();
    log.Clear();
    auto r = GameSelectionSetup::loadXml("WeekPacks/05", "week_05", forced);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Title, "local");
    EXPECT_EQ(source.asked, std::vector<std::string>{"builtin:WeekPacks/05/week_05"});
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Loading from Resources:WeekPacks/05/week_05"});
  }
}

TEST_F(AssetLoader, MissingRecordLogsTheKeyAndTriesNoOtherSource) {
  // The record does exist among the built-in ones, so a silent fallback to them would make the
  // load succeed and this test fail.
  source.builtin["WeekPacks/05/Memory/memory_05"] = "<MemoryGameSetup />";
  EXPECT_FALSE(MemoryGameSetup::loadXml("WeekPacks/05/Memory", "memory_05"));
  EXPECT_EQ(source.asked, std::vector<std::string>{"pack:memory_05"});
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Loading from Bundle:memory_05",
                                                   "XML Resource not found:memory_05"}));
  log.Clear();
  // The reverse case: the pack has the record but the built-in store is forced. The logged key is
  // now the full path, as that is what was looked up.
  source.pack["memory_06"] = "<MemoryGameSetup />";
  EXPECT_FALSE(MemoryGameSetup::loadXml("WeekPacks/06/Memory", "memory_06", true));
  EXPECT_TRUE(log.Contains("XML Resource not found:WeekPacks/06/Memory/memory_06"));
}

TEST_F(AssetLoader, ParseFailureLogsThePathArgument) {
  // One value that is not a number makes the whole record fail; it is not replaced by a default.
  source.pack["memory_05"] = "<MemoryGameSetup><CorrectOptionNumber>two</CorrectOptionNumber></MemoryGameSetup>";
  EXPECT_FALSE(MemoryGameSetup::loadXml("WeekPacks/05/Memory", "memory_05"));
  // Unlike the message for a missing record, this one names the first argument, without the
  // record's name.
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Loading from Bundle:memory_05",
                                                   "Error parsing data from XML file:WeekPacks/05/Memory"}));
  source.pack["week_05"] = "<MemoryGameSetup />";  // a record of another class
  EXPECT_FALSE(GameSelectionSetup::loadXml("WeekPacks/05", "week_05"));
  EXPECT_TRUE(log.Contains("Error parsing data from XML file:WeekPacks/05"));
}

TEST_F(AssetLoader, NoWeekPackIsAnErrorForTheCaller) {
  source.pack_loaded = false;
  EXPECT_THROW(GameSelectionSetup::loadXml("WeekPacks/05", "week_05"), std::runtime_error);
  // The line is logged before the source is asked, so it is there even though the load ended in an
  // exception.
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"Loading from Bundle:week_05"});
  EXPECT_TRUE(GameSelectionSetup::loadXml("WeekPacks/05", "week_05", true)) << "built-in needs no pack";
}

}  // namespace
}  // namespace brivo
