#include "backends/curl/own_description.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/temp_dir.h"

namespace brivo {
namespace {

// The sync beside the pack's checks must not share the file's open description: a
// write-back error it met would then never reach the sync that decides the install.
TEST(OwnDescription, IsTheSameFileButNotADup) {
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
  EXPECT_EQ(::fsync(own), 0);
  ::close(own);
  EXPECT_EQ(OwnDescription(-1), -1);
  ::close(fd);
}

}  // namespace
}  // namespace brivo
