// The progress file on its own, without a manager or a scene: what a load finds, and what a
// failed save leaves (the old file on disk, the caller's record for the next save).
#include "core/progress_store.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "content/record_io.h"
#include "engine/file_writer.h"
#include "engine/log.h"
#include "support/engine_fixture.h"
#include "support/fault_hook_guard.h"
#include "support/temp_dir.h"

namespace brivo {
namespace {

class ProgressStoreTest : public test::EngineFixture {
 protected:
  void SetUp() override { files::SetDataFolder(dir_.path()); }
  testing::TempDir dir_;
  ProgressStore store_;
};

TEST_F(ProgressStoreTest, LoadDropsALeftoverTempAndCompletesTheRecord) {
  CompletedGamesData short_record;
  short_record.Weeks.resize(2);
  short_record.Weeks[1].GamesCompleted = {true};
  ASSERT_TRUE(store_.Save(short_record));
  dir_.Write("completed.xml.tmp-99-0", "half a save");

  CompletedGamesData read = store_.Load();
  EXPECT_EQ(dir_.Names(), std::set<std::string>{"completed.xml"});
  ASSERT_EQ(read.Weeks.size(), 52u);
  EXPECT_TRUE(IsGameCompleted(read, 2, 1));
  EXPECT_FALSE(IsGameCompleted(read, 2, 2));
}

// Saved on the frame thread a failure is reported at once; queued on the writer thread it
// is reported (logged) when the write happens. Either way the old file stays whole and the
// next save writes the star that could not be written.
TEST_F(ProgressStoreTest, AFailedSaveKeepsTheOldFileAndTheNextOneCarriesTheStar) {
  struct Case {
    const char* what;
    bool writer_thread;
  } cases[] = {{"on the frame thread", false}, {"on the writer thread", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetFileWriter(c.writer_thread ? MakeBackgroundFileWriter() : nullptr);
    // The frame loop reports a queued save's failure at the start of the next frame.
    auto flush = [this] {
      if (FileWriter* w = InstalledFileWriter()) w->Flush();
      Step();
    };
    CompletedGamesData record = store_.Load();
    ASSERT_TRUE(store_.Save(record));
    flush();
    const std::string old_text = dir_.Read("completed.xml");

    record.Weeks[3].GamesCompleted[1] = true;
    LogCapture log;
    {
      testing::HookGuard full_disk([](files::FaultPoint p) { return p == files::FaultPoint::Write ? ENOSPC : 0; });
      EXPECT_EQ(store_.Save(record), c.writer_thread) << "queued saves report later";
      flush();
    }
    EXPECT_TRUE(log.Contains("Progress could not be saved: "));
    EXPECT_EQ(dir_.Read("completed.xml"), old_text);

    ASSERT_TRUE(store_.Save(record));
    flush();
    EXPECT_TRUE(IsGameCompleted(store_.Load(), 4, 2));
    SetFileWriter(nullptr);
  }
}

}  // namespace
}  // namespace brivo
