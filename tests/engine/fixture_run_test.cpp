// Runs the fixture app headless with a script and reads its log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "run_files.h"

namespace {
namespace fs = std::filesystem;

using brivo::test::ReadFile;
using brivo::test::TempDir;

// The button's routine waits 1.0 s from the moment of the release, so both log times carry the
// same fraction.
TEST(FixtureRun, TouchChangesTextOneSecondLater) {
  fs::path dir = TempDir("fixture");
  std::ofstream(dir / "script.txt") << "0.5 tap 960 540   # the button at the centre\n2.0 quit\n";
  std::string cmd = std::string(FIXTURE_APP) + " " + (dir / "script.txt").string() + " " + dir.string() + " 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string log = ReadFile(dir / "brivo.log");
  // Frame 31 is at 31 / 60 = 0.51666 s, and one second later is frame 91. Only the leading digits
  // are matched, so the final rounding does not matter.
  EXPECT_NE(log.find("Fixture touched at 0.5166666"), std::string::npos) << log;  // released the frame after 0.5
  EXPECT_NE(log.find("Fixture text: changed at 1.5166666"), std::string::npos) << log;
}

TEST(FixtureRun, BadScriptLineStopsWithItsNumber) {
  fs::path dir = TempDir("badscript");
  std::ofstream(dir / "script.txt") << "0.5 tap 960 540\n1.0 jump\n";
  std::string cmd = std::string(FIXTURE_APP) + " " + (dir / "script.txt").string() + " " + dir.string() +
                    " 2>" + (dir / "err.txt").string();
  int rc = std::system(cmd.c_str());
  EXPECT_NE(rc, 0);
  // Script lines count from 1, so the unknown command on the second line is reported as 2.
  EXPECT_NE(ReadFile(dir / "err.txt").find("script.txt:2: unknown command 'jump'"), std::string::npos);
}

TEST(FixtureRun, SceneThatNeverComesStopsTheRunWithTheWaitsLine) {
  fs::path dir = TempDir("waitscene");
  std::ofstream(dir / "script.txt") << "0.5 tap 960 540\n+0 wait-scene HomeScreen\n+0 wait-scene Nowhere 5\n20 quit\n";
  std::string cmd = std::string(FIXTURE_APP) + " " + (dir / "script.txt").string() + " " + dir.string() +
                    " 2>" + (dir / "err.txt").string();
  int rc = std::system(cmd.c_str());
  // std::system returns a wait status, not the exit code. A run ended by a signal becomes -1 here
  // and cannot pass for exit code 4.
  EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 4);
  EXPECT_NE(ReadFile(dir / "err.txt").find("script.txt:3: wait-scene Nowhere: the scene did not load within 5 s"),
            std::string::npos)
      << ReadFile(dir / "err.txt");
  EXPECT_NE(ReadFile(dir / "brivo.log").find("Script stopped at line 3"), std::string::npos);
}

}  // namespace
