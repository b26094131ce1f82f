// Crash safety of file replacement, with faults injected at each step.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "core/completed_games_data.h"
#include "engine/engine_context.h"
#include "engine/files.h"
#include "support/fault_hook_guard.h"
#include "support/temp_dir.h"

namespace brivo {
namespace {

using files::FaultPoint;
using testing::HookGuard;
using testing::TempDir;

TEST(Files, ReadWriteExists) {
  TempDir dir;
  EXPECT_FALSE(files::Exists(dir.File("a")));
  EXPECT_FALSE(files::ReadAll(dir.File("a")));
  // The explicit length keeps the zero byte and what follows it: 3 + 1 + 3 = 7 bytes. Without it
  // the string would end after "one".
  files::WriteAtomic(dir.File("a"), std::string("one\0two", 7));
  EXPECT_TRUE(files::Exists(dir.File("a")));
  EXPECT_EQ(files::ReadAll(dir.File("a")), std::string("one\0two", 7));
  files::WriteAtomic(dir.File("a"), "");
  // An empty file reads as an empty string, which differs from the empty optional for a missing
  // one.
  EXPECT_EQ(files::ReadAll(dir.File("a")), "");
  EXPECT_FALSE(files::ReadAll(dir.path())) << "a folder is not a file to read";
  EXPECT_EQ(dir.Names(), std::set<std::string>{"a"});
}

TEST(Files, ReplacementKeepsTheFileMode) {
  TempDir dir;
  dir.Write("a", "old");
  // The new text arrives as another file renamed over this one, so the old mode survives only if
  // it is carried over.
  ASSERT_EQ(::chmod(dir.File("a").c_str(), 0640), 0);
  files::WriteAtomic(dir.File("a"), "new");
  struct stat st;
  ASSERT_EQ(::stat(dir.File("a").c_str(), &st), 0);
  // The mask removes the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(Files, AFaultAtAnyStepLeavesTheOldFileAndNoTempFile) {
  // FsyncDir is left out because it comes after the rename, when the old file is already gone; the
  // next test covers it.
  const FaultPoint points[] = {FaultPoint::Open, FaultPoint::Write, FaultPoint::Fsync, FaultPoint::Rename};
  for (FaultPoint point : points) {
    SCOPED_TRACE(static_cast<int>(point));
    TempDir dir;
    const std::string path = dir.File("completed.xml");
    CompletedGamesData old_record;
    old_record.Weeks[0].GamesCompleted[0] = true;
    old_record.saveXml(path);
    const std::string old_text = dir.Read("completed.xml");

    CompletedGamesData new_record;
    new_record.AppCompleted = true;
    // Starts false only for the rename fault, so that case passes only if the hook really finds a
    // temporary file with the full new text.
    bool temp_was_complete = point != FaultPoint::Rename;
    // Installed after the old record was saved, so only the second save can fail. Returning 0 lets
    // a step go on; any other value is the errno it fails with.
    HookGuard guard([&](FaultPoint p) {
      if (p != point) return 0;
      if (p == FaultPoint::Rename) {  // the new text is all there, only the rename fails
        // Runs in the middle of the save, when any other name in the folder must be the temporary
        // file.
        for (const std::string& name : dir.Names()) {
          if (name != "completed.xml") temp_was_complete = dir.Read(name) == record::ToXml(new_record);
        }
      }
      return ENOSPC;
    });
    try {
      new_record.saveXml(path);
      FAIL() << "no error";
    } catch (const std::runtime_error& e) {
      // The error has to carry both the system's reason and the path, so a caller can report it as
      // it is.
      EXPECT_NE(std::string(e.what()).find(std::strerror(ENOSPC)), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    EXPECT_TRUE(temp_was_complete);
    EXPECT_EQ(dir.Read("completed.xml"), old_text);
    std::optional<CompletedGamesData> back = record::FromXml<CompletedGamesData>(dir.Read("completed.xml"));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->Weeks[0].GamesCompleted[0]);
    EXPECT_EQ(dir.Names(), std::set<std::string>{"completed.xml"});
  }
}

TEST(Files, FolderSyncAfterTheRename) {
  TempDir dir;
  dir.Write("a", "old");
  {
    // A failed folder sync is reported although the new text is already in place, so an exception
    // from WriteAtomic does not prove that the old text is still there.
    HookGuard guard([](FaultPoint p) { return p == FaultPoint::FsyncDir ? EIO : 0; });
    EXPECT_THROW(files::WriteAtomic(dir.File("a"), "new"), std::runtime_error);
  }
  EXPECT_EQ(dir.Read("a"), "new") << "the rename had happened: the file is whole";
  {
    // EINVAL, unlike EIO, is taken to mean that folders cannot be synced here, and the write
    // counts as done.
    HookGuard guard([](FaultPoint p) { return p == FaultPoint::FsyncDir ? EINVAL : 0; });
    EXPECT_NO_THROW(files::WriteAtomic(dir.File("a"), "newer")) << "folder cannot be synced here";
  }
  EXPECT_EQ(dir.Read("a"), "newer");
  EXPECT_EQ(dir.Names(), std::set<std::string>{"a"});
}

TEST(Files, DataFolder) {
  EngineContext engine;  // its own data folder, gone with it
  TempDir dir;
  const char* old_xdg = std::getenv("XDG_DATA_HOME");
  // Copied before setenv, which may make the pointer from getenv invalid.
  const std::string saved = old_xdg ? old_xdg : "";
  ::setenv("XDG_DATA_HOME", dir.File("xdg").c_str(), 1);
  EXPECT_EQ(files::DataFolder(), dir.File("xdg/brivo"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("xdg/brivo")));

  files::SetDataFolder(dir.File("set/here"));
  // The folder set by hand wins although XDG_DATA_HOME is still set, and its missing parents are
  // created.
  EXPECT_EQ(files::DataFolder(), dir.File("set/here"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("set/here")));
  // An unset variable is removed again and not left empty. The checks above are EXPECTs, which do
  // not leave the test, so a failed one still gets here.
  if (old_xdg) ::setenv("XDG_DATA_HOME", saved.c_str(), 1); else ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace brivo
