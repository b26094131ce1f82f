#include "backends/curl/write_behind.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/kcmp.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace brivo {
namespace {

// What one sync saw: whether it was the whole one, the file's size then, and whether its
// descriptor is the writer's open file description (as a dup's is).
struct Seen {
  bool whole = false;
  int64_t size = 0;
  long same_description = -1;  // kcmp: 0 the same, else not (or not known)
};

long SameDescription(int a, int b) {
  const pid_t self = ::getpid();
  return ::syscall(SYS_kcmp, self, self, KCMP_FILE, a, b);
}

class SyncLog {
 public:
  explicit SyncLog(int writer, int fail = 0, bool fail_only_whole = false)
      : writer_(writer), fail_(fail), fail_only_whole_(fail_only_whole) {}
  WriteBehind::SyncCall Call() {
    return [this](int fd, bool whole) {
      struct stat st {};
      ::fstat(fd, &st);
      const long same = SameDescription(fd, writer_);
      std::lock_guard lock(mu_);
      seen_.push_back({whole, static_cast<int64_t>(st.st_size), same});
      return whole || !fail_only_whole_ ? fail_ : 0;
    };
  }
  std::vector<Seen> seen() {
    std::lock_guard lock(mu_);
    return seen_;
  }

 private:
  const int writer_, fail_;
  const bool fail_only_whole_;
  std::mutex mu_;
  std::vector<Seen> seen_;
};

void WriteChunk(int fd, size_t size) {
  const std::string bytes(size, 'x');
  ASSERT_EQ(::write(fd, bytes.data(), size), static_cast<ssize_t>(size));
}

// However the writes fall against the step, the last sync is the whole one and covers
// every byte written, through a description of the file's own.
TEST(WriteBehind, TheLastSyncCoversEverythingWritten) {
  struct Case {
    uint64_t step;
    std::vector<size_t> chunks;
    bool restart_after_first;  // the file is emptied after the first chunk
  };
  const Case cases[] = {
      {0, {5, 17, 3}, false},
      {1, {1, 1, 1, 9000, 2}, false},
      {7, {3, 3, 3, 3, 3, 3, 3}, false},
      {4096, {4095, 1, 4097, 10}, false},
      {16, {100, 5, 40}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "step " << c.step << ", " << c.chunks.size() << " chunks");
    testing::TempDir dir;
    const std::string file = dir / "pack.partial";
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const int dup = ::dup(fd);
    ASSERT_EQ(SameDescription(fd, dup), 0) << "the check below could not tell a dup";
    ::close(dup);
    SyncLog log(fd);
    uint64_t total = 0;
    {
      WriteBehind behind(fd, c.step, log.Call());
      for (size_t i = 0; i < c.chunks.size(); ++i) {
        WriteChunk(fd, c.chunks[i]);
        total += c.chunks[i];
        behind.Written(total);
        if (i == 0 && c.restart_after_first) {
          ASSERT_EQ(::ftruncate(fd, 0), 0);
          ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
          total = 0;
          behind.Restart();
        }
      }
      behind.Finish();
      behind.Written(total + 1000);  // after Finish: ignored
      EXPECT_EQ(behind.Wait(), 0);
    }
    const auto seen = log.seen();
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.back().whole);
    EXPECT_EQ(seen.back().size, static_cast<int64_t>(total));
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].whole, i + 1 == seen.size()) << "sync " << i;
      EXPECT_NE(seen[i].same_description, 0) << "sync " << i;
    }
    if (c.step == 0) {
      EXPECT_EQ(seen.size(), 1u);
    }
    ::close(fd);
  }
}

TEST(WriteBehind, AFailedSyncIsReported) {
  struct Case {
    const char* label;
    int err;
    bool only_whole;
    int reported;
  };
  const Case cases[] = {
      {"every sync fails", EIO, false, EIO},
      {"the whole sync finds the disk full", ENOSPC, true, ENOSPC},
      {"the description cannot be synced", EINVAL, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testing::TempDir dir;
    const std::string file = dir / "pack.partial";
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    SyncLog log(fd, c.err, c.only_whole);
    WriteBehind behind(fd, 1, log.Call());
    for (uint64_t end = 1; end <= 64; ++end) {
      WriteChunk(fd, 1);
      behind.Written(end);
    }
    behind.Finish();
    EXPECT_EQ(behind.Wait(), c.reported);
    ::close(fd);
  }
}

// Without a description of its own it syncs nothing and says so; the writer's sync decides.
TEST(WriteBehind, AFileThatCannotBeOpenedAgainIsNotSyncedHere) {
  SyncLog log(-1);
  WriteBehind behind(-1, 1, log.Call());
  behind.Written(10);
  behind.Finish();
  EXPECT_EQ(behind.Wait(), -1);
  EXPECT_TRUE(log.seen().empty());
}

}  // namespace
}  // namespace brivo
