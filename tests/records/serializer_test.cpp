// Loading and saving records that the app keeps in its data folder.
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/completed_games_data.h"
#include "platform/log.h"
#include "temp_dir.h"

namespace brivo {
namespace {

using testing::TempDir;

std::string FreshText() { return record::ToXml(CompletedGamesData{}); }

TEST(GenericSerializer, MissingFileGivesAFreshRecordWrittenAtOnce) {
  TempDir dir;
  LogCapture log;
  CompletedGamesData data = CompletedGamesData::loadXml(dir.File("completed.xml"));
  EXPECT_FALSE(data.AppCompleted);
  EXPECT_EQ(data.Weeks.size(), 52u);
  EXPECT_EQ(dir.Read("completed.xml"), FreshText());
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"completed.xml"}));
  EXPECT_TRUE(log.Lines().empty());
}

TEST(GenericSerializer, UnparseableFileIsKeptAsideAndReplaced) {
  const std::string bad[] = {
      "not xml at all",
      "<Other><AppCompleted>true</AppCompleted></Other>",
      "<CompletedGamesData><AppCompleted>maybe</AppCompleted></CompletedGamesData>",
      "<CompletedGamesData><Weeks>",
      "",
  };
  for (const std::string& text : bad) {
    SCOPED_TRACE(text);
    TempDir dir;
    dir.Write("completed.xml.broken", "an older broken file");
    dir.Write("completed.xml", text);
    LogCapture log;
    CompletedGamesData data = CompletedGamesData::loadXml(dir.File("completed.xml"));
    EXPECT_FALSE(data.AppCompleted);
    EXPECT_EQ(data.Weeks.size(), 52u);
    EXPECT_EQ(dir.Read("completed.xml"), FreshText());
    EXPECT_EQ(dir.Read("completed.xml.broken"), text) << "the newest broken file is kept";
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"completed.xml", "completed.xml.broken"}));
    EXPECT_TRUE(log.Lines().empty());
  }
}

TEST(GenericSerializer, ARecordFileIsReadAndLeftAsItIs) {
  TempDir dir;
  const std::string text =
      "<CompletedGamesData><AppCompleted>1</AppCompleted>"
      "<Weeks><WeekGames><Week>9</Week><GamesCompleted><boolean>true</boolean></GamesCompleted>"
      "</WeekGames></Weeks></CompletedGamesData>";
  dir.Write("completed.xml", text);
  CompletedGamesData data = CompletedGamesData::loadXml(dir.File("completed.xml"));
  EXPECT_TRUE(data.AppCompleted);
  ASSERT_EQ(data.Weeks.size(), 1u);
  EXPECT_EQ(data.Weeks[0].Week, 9);
  EXPECT_EQ(data.Weeks[0].GamesCompleted, std::vector<bool>{true});
  EXPECT_EQ(dir.Read("completed.xml"), text);
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"completed.xml"}));
}

TEST(GenericSerializer, AFreshRecordThatCannotBeWrittenIsLoggedAndStillReturned) {
  TempDir dir;
  const std::string path = dir.File("no-such-folder/completed.xml");
  LogCapture log;
  CompletedGamesData data = CompletedGamesData::loadXml(path);
  EXPECT_EQ(data.Weeks.size(), 52u);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].rfind("Could not write record file: " + path + " (", 0), 0u) << log.Lines()[0];
  EXPECT_TRUE(log.Contains("No such file or directory"));
}

TEST(GenericSerializer, SaveRewritesTheWholeFileAndReportsErrors) {
  TempDir dir;
  dir.Write("completed.xml", std::string(100000, 'x'));
  CompletedGamesData data;
  data.Weeks[4].GamesCompleted[1] = true;
  data.saveXml(dir.File("completed.xml"));
  std::optional<CompletedGamesData> back = record::FromXml<CompletedGamesData>(dir.Read("completed.xml"));
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->Weeks[4].GamesCompleted[1]);
  EXPECT_EQ(dir.Read("completed.xml"), record::ToXml(data));

  try {
    data.saveXml(dir.File("missing/completed.xml"));
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace brivo
