// Loading and saving records that the app keeps in its data folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "core/completed_games_data.h"
#include "engine/engine_events.h"
#include "engine/log.h"
#include "support/temp_dir.h"

namespace brivo {
namespace {

using testing::TempDir;

// Expected text for tests that end with a default record on disk. It comes from the same writer as
// the file, so it shows which record was saved, while the golden file test pins the bytes.
std::string FreshText() { return record::ToXml(CompletedGamesData{}); }

TEST(GenericSerializer, MissingFileGivesAFreshRecordWrittenAtOnce) {
  TempDir dir;
  LogCapture log;
  CompletedGamesData data = CompletedGamesData::loadXml(dir.File("completed.xml"));
  EXPECT_FALSE(data.AppCompleted);
  EXPECT_EQ(data.Weeks.size(), 52u);
  EXPECT_EQ(dir.Read("completed.xml"), FreshText());
  // The folder holds the record alone, so no temporary file may be left behind. A missing file is
  // the normal first start, hence the empty log.
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"completed.xml"}));
  EXPECT_TRUE(log.Lines().empty());
}

TEST(GenericSerializer, UnparseableFileIsKeptAsideBesideOlderCopiesAndReplaced) {
  // One text for each way of failing: no XML, another root, a value that is no bool, an unclosed
  // document, and an empty file, which counts as damaged and not as missing.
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
    // Occupies the first name, so the copy has to go to completed.xml.broken.2.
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
  // Each text parses, yet something in it has no place in the record: an unknown element, Week
  // where WeekGames is expected, text where items belong, items called bool instead of boolean, or
  // loose text beside a field. Saving straight over such a file would lose that part.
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

    // Gives the save something new to write, so the old text in the copy and the new one in the
    // record file cannot be confused.
    ASSERT_TRUE(MarkGame(data, 1, 2));
    data.saveXml(dir.File("completed.xml"));
    EXPECT_EQ(dir.Read("completed.xml.broken"), text);
    EXPECT_EQ(dir.Read("completed.xml"), record::ToXml(data));
    EXPECT_TRUE(log.Contains("Record file kept aside: " + dir.File("completed.xml") + " as " +
                             dir.File("completed.xml.broken")));

    data.saveXml(dir.File("completed.xml"));  // what is there now was written by this run
    // Still one copy: the second save must not produce a completed.xml.broken.2.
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
  // The caller gets a usable default record even so; the trouble shows in the log at load and as
  // an exception at the first save.
  EXPECT_EQ(data.Weeks.size(), 52u);
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("completed.xml")));
  EXPECT_TRUE(log.Contains("Record file cannot be read: " + dir.File("completed.xml")));
  MarkGame(data, 1, 1);
  EXPECT_THROW(data.saveXml(dir.File("completed.xml")), std::runtime_error);
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"completed.xml"}));
}

TEST(GenericSerializer, FileWithoutReadPermissionIsKeptAsideAtTheFirstSave) {
  TempDir dir;
  const std::string text = "<CompletedGamesData><AppCompleted>true</AppCompleted></CompletedGamesData>";
  // Empty when everything went as it should, else what did not.
  auto play = [&]() -> std::string {
    dir.Write("completed.xml", text);
    ::chmod(dir.File("completed.xml").c_str(), 0);
    // Guards the premise of the case: where mode 0 does not stop this user from reading, the rest
    // would prove nothing.
    if (files::ReadAll(dir.File("completed.xml"))) return "the file can still be read";
    CompletedGamesData data = LoadProgress(dir.File("completed.xml"));
    // Names only show that no copy was made at load; the original text is checked after the save.
    if (dir.Names() != std::set<std::string>{"completed.xml"}) return "something was written at load";
    MarkGame(data, 1, 1);
    data.saveXml(dir.File("completed.xml"));
    ::chmod(dir.File("completed.xml.broken").c_str(), 0600);
    // The mode is given back just above because the copy may still carry mode 0, which would make
    // this read fail.
    if (dir.Read("completed.xml.broken") != text) return "the original was not kept aside";
    if (dir.Read("completed.xml") != record::ToXml(data)) return "the save did not happen";
    return "";
  };
  if (::geteuid() != 0) {
    EXPECT_EQ(play(), "");
    return;
  }
  // Root reads every file: the case runs as an unprivileged user in a child process.
  int out[2];
  // Checks that fail in a forked child do not reach the parent's test result, so the child reports
  // through a pipe. This is why the steps above return a text instead of using EXPECT.
  ASSERT_EQ(::pipe(out), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(out[0]);
    // The order matters. The folder is handed over while the process is still root, and the group
    // is changed before the user, since after setuid the process may no longer change its group.
    std::string result = ::chown(dir.path().c_str(), 65534, 65534) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0
                             ? play()
                             : "could not become an unprivileged user";
    // An empty result would look the same to the parent as a child that died before writing, so
    // success gets a word of its own.
    if (result.empty()) result = "ok";
    // The child leaves through _exit right after this, which skips destructors and exit handlers;
    // otherwise it would go on to clean up and run tests that belong to the parent.
    [[maybe_unused]] ssize_t n = ::write(out[1], result.data(), result.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::string result;
  char buf[256];
  // Reads until end of file, which comes only when no write end is open any more. The parent
  // therefore closes its own first, or this loop would wait forever.
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) result.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(result, "ok");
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
  // loadXml returns the single entry as it stands; filling up to 52 is done by LoadProgress.
  ASSERT_EQ(data.Weeks.size(), 1u);
  EXPECT_EQ(data.Weeks[0].Week, 9);
  EXPECT_EQ(data.Weeks[0].GamesCompleted, std::vector<bool>{true});
  EXPECT_EQ(dir.Read("completed.xml"), text);
  data.saveXml(dir.File("completed.xml"));
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"completed.xml"})) << "a file read whole is not kept";
}

TEST(GenericSerializer, AFreshRecordThatCannotBeWrittenIsLoggedAndStillReturned) {
  TempDir dir;
  const std::string path = dir.File("no-such-folder/completed.xml");
  LogCapture log;
  EventRecorder events;
  CompletedGamesData data = CompletedGamesData::loadXml(path);
  EXPECT_EQ(data.Weeks.size(), 52u);
  ASSERT_EQ(log.Lines().size(), 1u);
  // rfind with position 0 matches only at the start, so this is a prefix check; the system's
  // reason follows the bracket.
  EXPECT_EQ(log.Lines()[0].rfind("Could not write record file: " + path + " (", 0), 0u) << log.Lines()[0];
  // The first write of a fresh record is announced like a save, here as a failed one, though
  // loadXml itself does not throw.
  auto saves = events.Of<SaveDoneEvent>();
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].file, path);
  EXPECT_FALSE(saves[0].ok);
  EXPECT_NE(saves[0].error.find("No such file or directory"), std::string::npos) << saves[0].error;
}

TEST(GenericSerializer, SaveRewritesTheWholeFileAndReportsErrors) {
  TempDir dir;
  // The old content is much longer than the record, so a save that wrote over it without cutting
  // it off would leave a tail of x.
  dir.Write("completed.xml", std::string(100000, 'x'));
  CompletedGamesData data;
  data.Weeks[4].GamesCompleted[1] = true;
  data.saveXml(dir.File("completed.xml"));
  std::optional<CompletedGamesData> back = record::FromXml<CompletedGamesData>(dir.Read("completed.xml"));
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->Weeks[4].GamesCompleted[1]);
  EXPECT_EQ(dir.Read("completed.xml"), record::ToXml(data));

  // Unlike loadXml, which logs a failed write and carries on, saveXml passes the error to its
  // caller.
  try {
    data.saveXml(dir.File("missing/completed.xml"));
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace brivo
