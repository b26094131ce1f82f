// The browser keeps the data folder and the pack cache in IndexedDB through FolderMirror:
// a save is one commit, a failed read never lets a save go over the stored copy, and what
// the store holds comes back byte for byte, in place, and nowhere else.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/folder_mirror.h"
#include "support/temp_dir.h"

namespace brivo {
namespace {

using testing::TempDir;

bool NotTemp(const std::string& rel) { return rel.find(".tmp-") == std::string::npos; }

TEST(FolderMirror, RestoresEveryEntryInPlaceAndSendsNothingBack) {
  TempDir dir;
  MemoryFileStore store;
  store.entries = {{"completed.xml", std::string("<a>\0b</a>", 9)}, {"profiles/2/completed.xml", "two"}};
  FolderMirror mirror(dir.path(), store, NotTemp, true);
  std::string error;
  ASSERT_TRUE(mirror.Restore(&error)) << error;
  EXPECT_EQ(mirror.Restored(), 2);
  EXPECT_EQ(dir.Read("completed.xml"), std::string("<a>\0b</a>", 9));
  EXPECT_EQ(dir.Read("profiles/2/completed.xml"), "two");
  ASSERT_TRUE(mirror.Sync(&error)) << error;
  EXPECT_EQ(store.commits, 0) << "an unchanged folder costs no commit";
}

TEST(FolderMirror, OneCommitCarriesEveryChangeSinceTheLast) {
  TempDir dir;
  MemoryFileStore store;
  store.entries = {{"completed.xml", "false"}, {"completed.xml.old-1", "old"}};
  FolderMirror mirror(dir.path(), store, NotTemp, true);
  std::string error;
  ASSERT_TRUE(mirror.Restore(&error)) << error;
  // A rewrite at the same size within the same clock tick, a new file, a removed one, a temp.
  dir.Write("completed.xml", "true!");
  dir.Write("completed.xml", "trues");
  dir.Write("profiles.xml", "list");
  std::filesystem::remove(dir.File("completed.xml.old-1"));
  dir.Write("completed.xml.tmp-1-1", "half");
  ASSERT_TRUE(mirror.Sync(&error)) << error;
  EXPECT_EQ(store.commits, 1);
  EXPECT_EQ(store.entries, (std::map<std::string, std::string>{{"completed.xml", "trues"}, {"profiles.xml", "list"}}));
}

TEST(FolderMirror, AFileAlreadyInTheFolderGoesOutWithTheFirstSync) {
  TempDir dir;
  dir.Write("completed.xml", "here");
  MemoryFileStore store;
  store.entries = {{"profiles.xml", "list"}};
  FolderMirror mirror(dir.path(), store, NotTemp, true);
  std::string error;
  ASSERT_TRUE(mirror.Restore(&error)) << error;
  ASSERT_TRUE(mirror.Sync(&error)) << error;
  EXPECT_EQ(store.entries, (std::map<std::string, std::string>{{"completed.xml", "here"}, {"profiles.xml", "list"}}));
}

// The keys are the files' paths under the folder however the folder is written: with a
// trailing slash, a "." part, or through a link to it.
TEST(FolderMirror, KeysDoNotDependOnHowTheFolderIsNamed) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("data/profiles/2"));
  dir.Write("data/completed.xml", "stars");
  dir.Write("data/profiles/2/completed.xml", "two");
  std::error_code ec;
  std::filesystem::create_directory_symlink(dir.File("data"), dir.File("link"), ec);
  std::vector<std::string> names = {dir.File("data"), dir.File("data") + "/", dir.path() + "/./data"};
  if (!ec) names.push_back(dir.File("link"));
  for (const std::string& name : names) {
    MemoryFileStore store;
    FolderMirror mirror(name, store, NotTemp, true);
    std::string error;
    ASSERT_TRUE(mirror.Restore(&error)) << name << ": " << error;
    ASSERT_TRUE(mirror.Sync(&error)) << name << ": " << error;
    EXPECT_EQ(store.entries, (std::map<std::string, std::string>{{"completed.xml", "stars"},
                                                                  {"profiles/2/completed.xml", "two"}}))
        << name;
  }
}

TEST(FolderMirror, AStoreThatCouldNotBeReadIsNeverWrittenOver) {
  TempDir dir;
  MemoryFileStore store;
  store.entries = {{"completed.xml", "stars"}};
  store.fail = true;
  FolderMirror mirror(dir.path(), store, NotTemp, true);
  std::string error;
  dir.Write("profiles.xml", "list");
  EXPECT_FALSE(mirror.Sync(&error)) << "not before a restore";
  EXPECT_FALSE(mirror.Restore(&error));
  store.fail = false;
  dir.Write("completed.xml", "fresh");  // what a start without the stored progress writes
  EXPECT_FALSE(mirror.Sync(&error));
  EXPECT_EQ(store.entries.at("completed.xml"), "stars");
}

TEST(FolderMirror, AFailedCommitIsSentAgainByTheNextSync) {
  TempDir dir;
  MemoryFileStore store;
  FolderMirror mirror(dir.path(), store, NotTemp, false);
  std::string error;
  ASSERT_TRUE(mirror.Restore(&error));
  dir.Write("0123456789abcdef.pack", "pack");
  store.fail = true;
  EXPECT_FALSE(mirror.Sync(&error));
  store.fail = false;
  ASSERT_TRUE(mirror.Sync(&error)) << error;
  EXPECT_EQ(store.entries.at("0123456789abcdef.pack"), "pack");
}

TEST(FolderMirror, KeysThatLeaveTheFolderAreNeitherRestoredNorTouched) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("data"));
  MemoryFileStore store;
  store.entries = {{"../outside", "x"}, {"/etc/x", "x"}, {"a/./b", "x"}, {"ok", "y"}};
  FolderMirror mirror(dir.File("data"), store, NotTemp, true);
  std::string error;
  ASSERT_TRUE(mirror.Restore(&error)) << error;
  EXPECT_EQ(mirror.Restored(), 1);
  EXPECT_FALSE(files::Exists(dir.File("outside")));
  ASSERT_TRUE(mirror.Sync(&error));
  EXPECT_EQ(store.entries.size(), 4u) << "entries that are not ours stay as they were";
}

}  // namespace
}  // namespace brivo
