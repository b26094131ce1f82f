// The browser's saves: a save is in the store when it returns; a file written through
// files:: outside the writer goes with the next frame; a file that appears another way (a
// pack renamed into the cache) within a few seconds of frames, though a frame where nothing
// was written walks no folder; a store that refused is asked again later.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "backends/browser/mirrored_writer.h"
#include "engine/files.h"
#include "engine/folder_mirror.h"
#include "support/temp_dir.h"

namespace brivo::web {
namespace {

using testing::TempDir;

struct Saves {
  TempDir dir;
  MemoryFileStore store;
  FolderMirror mirror{dir.path(), store, nullptr, true};
  MirroredFileWriter writer{{&mirror}};

  Saves() {
    std::string error;
    EXPECT_TRUE(mirror.Restore(&error)) << error;
  }
  // Frames until the store holds key, at most `limit`; -1 when it never did.
  int FramesUntilStored(const std::string& key, int limit) {
    for (int frame = 1; frame <= limit; frame++) {
      writer.ReportFailures();
      if (store.entries.count(key)) return frame;
    }
    return -1;
  }
};

// Neither through files:: nor through the writer, as a rename into the folder is.
void WriteBehindTheEnginesBack(const std::string& path, const std::string& text) {
  std::string temp = path + ".new";
  std::ofstream(temp) << text;
  ASSERT_EQ(std::rename(temp.c_str(), path.c_str()), 0);
}

TEST(WebSaves, ASaveIsStoredBeforeItReturns) {
  Saves s;
  std::string failed;
  s.writer.Save(s.dir / "completed.xml", "stars", [&](const std::string& why) { failed = why; });
  EXPECT_EQ(s.store.entries["completed.xml"], "stars");
  s.writer.ReportFailures();
  EXPECT_EQ(failed, "");
}

TEST(WebSaves, FilesWrittenOutsideTheWriterReachTheStore) {
  Saves s;
  // Settle the look that the restore's own writes ask for.
  s.writer.ReportFailures();
  files::WriteAtomic(s.dir / "profiles.xml", "list");
  EXPECT_EQ(s.FramesUntilStored("profiles.xml", 1), 1) << "a write through files:: goes with the next frame";
  s.writer.ReportFailures();
  // A child's progress kept aside (her profile removed) is a rename: it goes at once too.
  ASSERT_TRUE(files::Rename(s.dir / "profiles.xml", s.dir / "profiles.xml.old-1"));
  EXPECT_EQ(s.FramesUntilStored("profiles.xml.old-1", 1), 1) << "a rename through files:: goes with the next frame";
  s.writer.ReportFailures();

  WriteBehindTheEnginesBack(s.dir / "07.pack", "pack");
  s.writer.ReportFailures();
  EXPECT_EQ(s.store.entries.count("07.pack"), 0u) << "a frame where files:: wrote nothing looks at no folder";
  int frames = s.FramesUntilStored("07.pack", 600);
  EXPECT_GT(frames, 0) << "the rescan carries what came another way";
  EXPECT_LE(frames, 300) << "within a few seconds";
}

TEST(WebSaves, ARefusedStoreIsAskedAgainAndTheSaveReported) {
  Saves s;
  s.store.fail = true;
  std::string failed;
  s.writer.Save(s.dir / "completed.xml", "stars", [&](const std::string& why) { failed = why; });
  s.writer.ReportFailures();
  EXPECT_NE(failed, "") << "a save the store refused is not reported as done";
  s.store.fail = false;
  EXPECT_GT(s.FramesUntilStored("completed.xml", 1000), 0);
  EXPECT_EQ(s.store.entries["completed.xml"], "stars");
}

}  // namespace
}  // namespace brivo::web
