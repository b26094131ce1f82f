// Loading and saving records that the app keeps in its data folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "core/completed_games_data.h"
#include "platform/log.h"
#include "temp_dir.h"

namespace brivo {
namespace {

using testing::TempDir;

// Text of a default-constructed record. Comparing against the serializer's own output keeps the
// fresh-file checks valid when the defaults or the layout change.
std::string FreshText() { return record::ToXml(CompletedGamesData{}); }

// Loading with nothing on disk returns the defaults and has already written those same defaults
// when loadXml returns. The empty log shows that a first run is not reported as a problem.
TEST(GenericSerializer, MissingFileGivesAFreshRecordWrittenAtOnce) {
  TempDir dir;
  LogCapture log;
  CompletedGamesData data = CompletedGamesData::loadXml(dir.File("completed.xml"));
  EXPECT_FALSE(data.AppCompleted);
  EXPECT_EQ(data.Weeks.size(), 52u);
  EXPECT_EQ(dir.Read("completed.xml"), FreshText());
  // Comparing the whole set of names also catches a leftover temporary file or a .broken copy.
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"completed.xml"}));
  EXPECT_TRUE(log.Lines().empty());
}

TEST(GenericSerializer, UnparseableFileIsKeptAsideBesideOlderCopiesAndReplaced) {
  // The texts fail at different stages: no markup at all, another root element, a boolean that is
  // neither true nor false, elements that are never closed.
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
    // The first name for a kept copy is taken beforehand, so the bad file has to move on to the
    // next one: .broken is occupied, hence .broken.2.
    dir.Write("completed.xml.broken", "an older broken file");
    dir.Write("completed.xml", text);
    LogCapture log;
    CompletedGamesData data = CompletedGamesData::loadXml(dir.File("completed.xml"));
    EXPECT_FALSE(data.AppCompleted);
    EXPECT_EQ(data.Weeks.size(), 52u);
    EXPECT_EQ(dir.Read("completed.xml"), FreshText());
    EXPECT_EQ(dir.Read("completed.xml.broken"), "an older broken file") << "a copy is never replaced";
    EXPECT_EQ(dir.Read("completed.xml.broken.2"), text);
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"completed.xml", "completed.xml.broken", "completed.xml.broken.2"}));
    EXPECT_TRUE(log.Contains("Record file kept aside: " + dir.File("completed.xml") + " as " +
                             dir.File("completed.xml.broken.2")));
  }
}

// Well-formed files whose elements are not the record's: they read (as far as they go) and
// stay as they are until the first save, which keeps them aside once.
TEST(GenericSerializer, FileNotReadBackWholeIsKeptAsideAtTheFirstSave) {
  // All of these parse and have the right root, but hold something the record does not map: an
  // unknown Progress element, Week where WeekGames is expected, bare text where boolean elements
  // belong, bool instead of boolean, and loose text beside a child element.
  const std::string not_understood[] = {
      "<CompletedGamesData><Progress><Week n=\"1\">true true true</Week></Progress></CompletedGamesData>",
      "<CompletedGamesData><Weeks><Week><Number>1</Number><Done>3</Done></Week></Weeks></CompletedGamesData>",
      "<CompletedGamesData><Weeks><WeekGames><GamesCompleted>true true</GamesCompleted></WeekGames></Weeks>"
      "</CompletedGamesData>",
      "<CompletedGamesData><Weeks><WeekGames><GamesCompleted><bool>true</bool></GamesCompleted></WeekGames>"
      "</Weeks></CompletedGamesData>",
      "<CompletedGamesData>true<AppCompleted>false</AppCompleted></CompletedGamesData>",
  };
  for (const std::string& text : not_understood) {
    SCOPED_TRACE(text);
    TempDir dir;
    dir.Write("completed.xml", text);
    LogCapture log;
    CompletedGamesData data = LoadProgress(dir.File("completed.xml"));
    EXPECT_EQ(dir.Read("completed.xml"), text) << "loading writes nothing";
    EXPECT_TRUE(log.Contains("Record file holds elements that are not read: " + dir.File("completed.xml")));

    // MarkGame returning true shows that LoadProgress gave back a record with room for week 1,
    // game 2, although none of these files lists a complete week. The assert stops here because
    // saving an unchanged record would prove less.
    ASSERT_TRUE(MarkGame(data, 1, 2));
    data.saveXml(dir.File("completed.xml"));
    EXPECT_EQ(dir.Read("completed.xml.broken"), text);
    EXPECT_EQ(dir.Read("completed.xml"), record::ToXml(data));
    EXPECT_TRUE(log.Contains("Record file kept aside: " + dir.File("completed.xml") + " as " +
                             dir.File("completed.xml.broken")));

    data.saveXml(dir.File("completed.xml"));  // what is there now was written by this run
    // A second copy would show up in this set as completed.xml.broken.2.
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"completed.xml", "completed.xml.broken"}));
  }
}

TEST(GenericSerializer, FileThatCannotBeReadIsNotReplacedByAFreshOne) {
  TempDir dir;
  // A folder where the file should be: it exists and cannot be read, and nothing can be
  // kept aside or renamed over it.
  std::filesystem::create_directory(dir.File("completed.xml"));
  LogCapture log;
  CompletedGamesData data = LoadProgress(dir.File("completed.xml"));
  // The caller still gets a full 52-week record in memory, while the entry on disk stays
  // untouched.
  EXPECT_EQ(data.Weeks.size(), 52u);
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("completed.xml")));
  EXPECT_TRUE(log.Contains("Record file cannot be read: " + dir.File("completed.xml")));
  MarkGame(data, 1, 1);
  // The save throws instead of losing the mark silently, and the listing below shows that the
  // failed attempt leaves neither a temporary file nor a .broken entry behind.
  EXPECT_THROW(data.saveXml(dir.File("completed.xml")), std::runtime_error);
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"completed.xml"}));

  // A file without read permission (root reads it anyway: then it simply reads).
  TempDir other;
  other.Write("completed.xml", "<CompletedGamesData><AppCompleted>true</AppCompleted></CompletedGamesData>");
  ::chmod(other.File("completed.xml").c_str(), 0);
  // Tries a real read instead of asking for the user id. The skip leaves the test at this point,
  // after the folder case above has already been checked.
  if (files::ReadAll(other.File("completed.xml"))) GTEST_SKIP() << "running as root: every file is readable";
  CompletedGamesData unread = LoadProgress(other.File("completed.xml"));
  EXPECT_EQ(other.Names(), (std::set<std::string>{"completed.xml"})) << "left in place";
  MarkGame(unread, 1, 1);
  // This save succeeds because renaming a file needs rights on its folder, not on the file itself:
  // the unread original moves to .broken and a new file takes its name.
  unread.saveXml(other.File("completed.xml"));
  ::chmod(other.File("completed.xml.broken").c_str(), 0600);
  // The renamed file still carried mode 0, so it can be compared only after the chmod above.
  EXPECT_EQ(other.Read("completed.xml.broken"),
            "<CompletedGamesData><AppCompleted>true</AppCompleted></CompletedGamesData>");
  EXPECT_EQ(other.Read("completed.xml"), record::ToXml(unread));
}

TEST(GenericSerializer, ARecordFileIsReadAndLeftAsItIs) {
  TempDir dir;
  // Read whole although it looks unlike a fresh record: 1 stands for true, and there is a single
  // week, numbered 9, with one game. loadXml must not fill it up to 52 weeks or three games.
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
  data.saveXml(dir.File("completed.xml"));
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"completed.xml"})) << "a file read whole is not kept";
}

TEST(GenericSerializer, AFreshRecordThatCannotBeWrittenIsLoggedAndStillReturned) {
  TempDir dir;
  // The parent folder does not exist, so the write fails even for root, which a permission-based
  // setup could not ensure.
  const std::string path = dir.File("no-such-folder/completed.xml");
  LogCapture log;
  CompletedGamesData data = CompletedGamesData::loadXml(path);
  EXPECT_EQ(data.Weeks.size(), 52u);
  ASSERT_EQ(log.Lines().size(), 1u);
  // rfind with position 0 can match only at the very start, so this is a starts-with test. The
  // text after the bracket is the system's reason, checked separately below.
  EXPECT_EQ(log.Lines()[0].rfind("Could not write record file: " + path + " (", 0), 0u) << log.Lines()[0];
  EXPECT_TRUE(log.Contains("No such file or directory"));
}

TEST(GenericSerializer, SaveRewritesTheWholeFileAndReportsErrors) {
  TempDir dir;
  // A long old file: if the save wrote over it without truncating, x characters would remain after
  // the record and the comparison with ToXml would fail.
  dir.Write("completed.xml", std::string(100000, 'x'));
  CompletedGamesData data;
  // Indices count from zero, so this is the second game of the fifth entry, a place that a mix-up
  // of weeks and games would not hit by chance.
  data.Weeks[4].GamesCompleted[1] = true;
  data.saveXml(dir.File("completed.xml"));
  std::optional<CompletedGamesData> back = record::FromXml<CompletedGamesData>(dir.Read("completed.xml"));
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->Weeks[4].GamesCompleted[1]);
  EXPECT_EQ(dir.Read("completed.xml"), record::ToXml(data));

  // Caught by hand instead of with EXPECT_THROW because the message is checked too. FAIL returns
  // from the test if nothing is thrown.
  try {
    data.saveXml(dir.File("missing/completed.xml"));
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace brivo
