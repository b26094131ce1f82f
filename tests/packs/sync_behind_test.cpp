#include "backends/curl/sync_behind.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/temp_dir.h"
#include "zip_fixtures.h"

namespace brivo {
namespace {

// A background sync must not share the file's open description: a write-back error it
// met would then never reach the sync that decides whether the pack is installed.
TEST(SyncBehind, SyncsThroughADescriptionOfItsOwn) {
  testing::TempDir dir;
  const std::string file = dir / "pack";
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "abc", 3), 3);
  int own = OwnDescription(fd);
  ASSERT_GE(own, 0);
  EXPECT_EQ(::lseek(own, 0, SEEK_CUR), 0) << "a dup would share the offset";
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 3);
  char got[4] = {};
  EXPECT_EQ(::read(own, got, 3), 3);
  EXPECT_EQ(std::string(got), "abc");
  ::close(own);
  EXPECT_EQ(OwnDescription(-1), -1);
  ::close(fd);
}

// Syncs asked for while the file grows leave its bytes as written, and the end waits for
// the one running.
TEST(SyncBehind, AskedWhileWritingKeepsEveryByte) {
  testing::TempDir dir;
  const std::string file = dir / "pack";
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  std::string expected;
  {
    SyncBehind sync(fd);
    for (int i = 0; i < 200; ++i) {
      std::string piece = std::to_string(i) + std::string(4096, static_cast<char>('a' + i % 26));
      ASSERT_EQ(::write(fd, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
      expected += piece;
      if (i % 3 == 0) sync.Ask();
    }
  }
  ::close(fd);
  EXPECT_EQ(testing::ReadBytes(file), expected);
}

}  // namespace
}  // namespace brivo
