// A process that keeps saving the progress file is killed at random moments; every time,
// completed.xml must read as the progress before or after the save that was cut short.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "content/record_xml.h"
#include "core/completed_games_data.h"
#include "engine/files.h"

namespace brivo {
namespace {

namespace fs = std::filesystem;

// Save n holds n's bits in the flags of weeks 1-11 and their complement in weeks 21-31, so
// a file pieced together from two saves does not decode.
constexpr int kBits = 32;
constexpr size_t kComplementWeek = 20;

CompletedGamesData Encode(uint32_t n) {
  CompletedGamesData d;
  for (int i = 0; i < kBits; ++i) {
    const bool bit = (n >> i) & 1u;
    const auto week = static_cast<size_t>(i / 3), game = static_cast<size_t>(i % 3);
    d.Weeks[week].GamesCompleted[game] = bit;
    d.Weeks[kComplementWeek + week].GamesCompleted[game] = !bit;
  }
  d.AppCompleted = (n & 1u) != 0;
  return d;
}

std::optional<uint32_t> Decode(const CompletedGamesData& d) {
  if (d.Weeks.size() != static_cast<size_t>(kProgramTotalWeeks)) return std::nullopt;
  uint32_t n = 0;
  for (int i = 0; i < kBits; ++i) {
    const auto& flags = d.Weeks[static_cast<size_t>(i / 3)].GamesCompleted;
    if (flags.size() != 3) return std::nullopt;
    if (flags[static_cast<size_t>(i % 3)]) n |= 1u << i;
  }
  if (record::ToXml(Encode(n)) != record::ToXml(d)) return std::nullopt;
  return n;
}

// The saver: saves from + 1, from + 2, ... and reports each finished save on the pipe.
[[noreturn]] void SaveForever(const std::string& path, uint32_t from, int report_fd) {
  try {
    for (uint32_t n = from + 1;; ++n) {
      Encode(n).saveXml(path);
      if (::write(report_fd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) ::_exit(4);
    }
  } catch (...) {
    ::_exit(3);
  }
}

// The last save the child reported, or nothing; waits up to wait_ms for the first report.
std::optional<uint32_t> LastReport(int fd, int wait_ms) {
  std::optional<uint32_t> last;
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, last ? 0 : wait_ms) > 0) {
    uint32_t n;
    ssize_t r = ::read(fd, &n, sizeof n);
    if (r != static_cast<ssize_t>(sizeof n)) break;  // end: the child is gone
    last = n;
  }
  return last;
}

class SaveKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "brivo-crash-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    path_ = (dir_ / "completed.xml").string();
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  std::string path_;
};

TEST_F(SaveKillTest, KilledSavesLeaveTheOldOrTheNewProgress) {
  constexpr int kKills = 300;
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> delay_us(0, 2000);
  uint32_t on_disk = 1;
  Encode(on_disk).saveXml(path_);
  int newer_than_reported = 0;  // kills that landed after a rename and before its report

  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      SaveForever(path_, on_disk, fds[1]);
    }
    ::close(fds[1]);
    // Once the child is saving, let it run a random moment more and kill it.
    std::optional<uint32_t> first = LastReport(fds[0], 10000);
    ::usleep(static_cast<useconds_t>(delay_us(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    std::optional<uint32_t> last = LastReport(fds[0], 0);
    ::close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saver failed, status " << status;
    ASSERT_TRUE(first) << "the saver never finished a save";
    const uint32_t reported = last ? *last : *first;

    std::optional<std::string> text = files::ReadAll(path_);
    ASSERT_TRUE(text && !text->empty()) << "completed.xml missing or empty";
    std::optional<CompletedGamesData> read = record::FromXml<CompletedGamesData>(*text);
    ASSERT_TRUE(read) << "completed.xml does not parse:\n" << *text;
    std::optional<uint32_t> n = Decode(*read);
    ASSERT_TRUE(n) << "completed.xml holds a mix of saves:\n" << *text;
    ASSERT_TRUE(*n == reported || *n == reported + 1) << "saved " << *n << ", last reported " << reported;
    newer_than_reported += *n == reported + 1;
    on_disk = *n;
  }

  // Temp files of cut saves may stay; they are never read, and loading still works.
  int leftovers = 0;
  for (const auto& e : fs::directory_iterator(dir_)) {
    const std::string name = e.path().filename().string();
    if (name == "completed.xml") continue;
    EXPECT_EQ(name.rfind("completed.xml.tmp-", 0), 0u) << name;
    leftovers++;
  }
  CompletedGamesData loaded = LoadProgress(path_);
  EXPECT_EQ(Decode(loaded), on_disk);
  EXPECT_FALSE(fs::exists(path_ + ".broken")) << "the progress file read whole every time";
  std::cout << "[ info ] " << kKills << " kills, " << leftovers << " temp files left, " << newer_than_reported
            << " kills between a rename and its report\n";
}

}  // namespace
}  // namespace brivo
