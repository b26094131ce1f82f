// The background file writer: saves land in the order asked, each through the atomic
// replacement, failures come back on the frame thread, and nothing queued is lost at the end.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/file_writer.h"
#include "engine/files.h"
#include "support/fault_hook_guard.h"
#include "support/temp_dir.h"

namespace brivo {
namespace {

using files::FaultPoint;
using testing::HookGuard;
using testing::TempDir;

// Queues many saves to one file and looks at that file as each save opens, which shows both their
// order and that none was skipped.
TEST(FileWriter, SavesLandInOrderEachOnTopOfThePrevious) {
  TempDir dir;
  const std::string path = dir.File("completed.xml");
  std::mutex m;
  std::vector<std::string> seen;  // what the file held as each save began
  // Runs on the writer's thread, so seen is guarded by the mutex. The hook is declared before the
  // writer and therefore outlives its thread. Returning 0 lets the step go on.
  HookGuard hook([&](FaultPoint p) {
    if (p == FaultPoint::Open) {
      std::lock_guard lock(m);
      seen.push_back(files::ReadAll(path).value_or("none"));
    }
    return 0;
  });
  auto writer = MakeBackgroundFileWriter();
  const int kSaves = 40;
  for (int i = 0; i < kSaves; i++) writer->Save(path, std::to_string(i), nullptr);
  writer->Flush();
  EXPECT_EQ(files::ReadAll(path), std::to_string(kSaves - 1));
  std::lock_guard lock(m);
  ASSERT_EQ(seen.size(), static_cast<size_t>(kSaves)) << "no save is merged into a later one";
  EXPECT_EQ(seen[0], "none");
  // Save i must find the text of save i - 1, so the last one, 39, finds "38".
  for (int i = 1; i < kSaves; i++) EXPECT_EQ(seen[i], std::to_string(i - 1));
  EXPECT_EQ(dir.Names(), std::set<std::string>{"completed.xml"}) << "no temp file is left";
}

TEST(FileWriter, AFailureIsReportedOnlyWhenAskedAndKeepsTheOldFile) {
  TempDir dir;
  const std::string path = dir.File("completed.xml");
  dir.Write("completed.xml", "old");
  // A non-zero result makes that step fail with this errno. The write fails before the
  // replacement, so the old file is untouched.
  HookGuard hook([](FaultPoint p) { return p == FaultPoint::Write ? ENOSPC : 0; });
  auto writer = MakeBackgroundFileWriter();
  std::vector<std::string> failures;
  // Called later from ReportFailures on this thread, so failures needs no lock.
  writer->Save(path, "new", [&](const std::string& why) { failures.push_back(why); });
  writer->Flush();
  EXPECT_TRUE(failures.empty()) << "handlers run on the thread that asks for them";
  writer->ReportFailures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find(std::strerror(ENOSPC)), std::string::npos) << failures[0];
  writer->ReportFailures();
  EXPECT_EQ(failures.size(), 1u) << "each failure is reported once";
  EXPECT_EQ(files::ReadAll(path), "old");
  EXPECT_EQ(dir.Names(), std::set<std::string>{"completed.xml"});
}

TEST(FileWriter, EverythingQueuedIsWrittenBeforeTheWriterGoes) {
  TempDir dir;
  // Slows each save by 10 ms so that work is still queued when the writer is destroyed.
  HookGuard hook([](FaultPoint p) {
    if (p == FaultPoint::Open) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 0;
  });
  {
    // No Flush here: the destructor itself has to finish all six saves before the block ends.
    auto writer = MakeBackgroundFileWriter();
    for (int i = 0; i < 5; i++) writer->Save(dir.File("a"), "a" + std::to_string(i), nullptr);
    writer->Save(dir.File("b"), "b", nullptr);
  }
  EXPECT_EQ(files::ReadAll(dir.File("a")), "a4");
  EXPECT_EQ(files::ReadAll(dir.File("b")), "b");
}

}  // namespace
}  // namespace brivo
