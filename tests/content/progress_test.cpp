// The progress record "completed.xml".
#include <gtest/gtest.h>

#include "core/completed_games_data.h"
#include "engine/files.h"
#include "support/temp_dir.h"

namespace brivo {
namespace {

using testing::TempDir;

// A golden that cannot be read becomes a placeholder text, so the comparison fails with a readable
// difference instead of on an empty optional.
std::string Golden(const std::string& name) {
  return files::ReadAll(std::string(BRIVO_SOURCE_DIR) + "/tests/content/golden/" + name).value_or("<missing golden>");
}

// The returned record is dropped on purpose: loading a path with no file writes a default record
// there, and that written file is what gets compared.
TEST(Progress, FreshFileMatchesTheGoldenFileByteForByte) {
  TempDir dir;
  CompletedGamesData::loadXml(dir.File("completed.xml"));
  EXPECT_EQ(dir.Read("completed.xml"), Golden("completed_fresh.xml"));
}

TEST(Progress, GoldenFileReadsAsAFreshRecord) {
  bool whole = false;
  std::optional<CompletedGamesData> data = record::FromXml<CompletedGamesData>(Golden("completed_fresh.xml"), &whole);
  ASSERT_TRUE(data);
  EXPECT_TRUE(whole) << "a file the app wrote is never kept aside";
  EXPECT_FALSE(data->AppCompleted);
  ASSERT_EQ(data->Weeks.size(), 52u);
  // Entries sit at index 0 to 51 but number themselves 1 to 52.
  for (int i = 0; i < 52; ++i) {
    EXPECT_EQ(data->Weeks[i].Week, i + 1);
    EXPECT_EQ(data->Weeks[i].GamesCompleted, std::vector<bool>(3, false));
  }
}

TEST(Progress, ShortFileIsCompletedByPosition) {
  TempDir dir;
  dir.Write("completed.xml",
            "<CompletedGamesData><Weeks>"
            "<WeekGames><Week>30</Week><GamesCompleted><boolean>true</boolean></GamesCompleted></WeekGames>"
            "<WeekGames><GamesCompleted><boolean>true</boolean><boolean>true</boolean><boolean>true</boolean>"
            "<boolean>false</boolean></GamesCompleted></WeekGames>"
            "</Weeks></CompletedGamesData>");
  // Loading pads the two entries to 52 and each flag list to at least three, so the single flag of
  // the first entry becomes true, false, false.
  CompletedGamesData data = LoadProgress(dir.File("completed.xml"));
  ASSERT_EQ(data.Weeks.size(), 52u);
  EXPECT_EQ(data.Weeks[0].Week, 30) << "kept as the file says; found by position";
  EXPECT_EQ(data.Weeks[0].GamesCompleted, (std::vector<bool>{true, false, false}));
  // This entry has no Week element, and completing it leaves the 0 alone; only added entries get a
  // number, index plus one.
  EXPECT_EQ(data.Weeks[1].Week, 0);
  EXPECT_EQ(data.Weeks[1].GamesCompleted.size(), 4u) << "extra flags are kept";
  EXPECT_EQ(data.Weeks[2].Week, 3);
  EXPECT_EQ(data.Weeks[51].Week, 52);
  // Emission 1 means Weeks[0], even though that entry calls itself week 30.
  EXPECT_TRUE(IsGameCompleted(data, 1, 1));
  EXPECT_TRUE(IsWeekComplete(data, 2)) << "the first three flags count";
  EXPECT_FALSE(IsWeekComplete(data, 1));

  CompletedGamesData empty_weeks;
  empty_weeks.Weeks.clear();
  CompleteProgress(empty_weeks);
  EXPECT_EQ(record::ToXml(empty_weeks), record::ToXml(CompletedGamesData{}));
}

TEST(Progress, MarkingAndCompletion) {
  CompletedGamesData data;
  EXPECT_FALSE(IsProgramComplete(data));
  // Each pair is just past one end of its range (emission 1 to 52, game 1 to 3), or negative in
  // both.
  struct Bad {
    int emission, game;
  } bad[] = {{0, 1}, {53, 1}, {1, 0}, {1, 4}, {-1, -1}};
  for (const Bad& b : bad) EXPECT_FALSE(MarkGame(data, b.emission, b.game)) << b.emission << "/" << b.game;
  EXPECT_EQ(record::ToXml(data), record::ToXml(CompletedGamesData{})) << "out of range changes nothing";

  ASSERT_TRUE(MarkGame(data, 7, 2));
  EXPECT_TRUE(data.Weeks[6].GamesCompleted[1]);
  EXPECT_TRUE(MarkGame(data, 7, 2)) << "marking again is fine";
  // Marks 155 of the 156 flags, so the one left open decides both the week and the whole
  // programme.
  for (int e = 1; e <= 52; ++e) {
    for (int g = 1; g <= 3; ++g) {
      if (e == 52 && g == 3) continue;
      MarkGame(data, e, g);
    }
  }
  EXPECT_TRUE(IsWeekComplete(data, 51));
  EXPECT_FALSE(IsWeekComplete(data, 52));
  EXPECT_FALSE(IsProgramComplete(data));
  MarkGame(data, 52, 3);
  EXPECT_TRUE(IsProgramComplete(data));

  CompletedGamesData short_record;
  // Marking never grows the list: with three entries, emission 4 is refused although it lies
  // within 1 to 52.
  short_record.Weeks.resize(3);
  EXPECT_FALSE(MarkGame(short_record, 4, 1)) << "no entry to mark before completing";
  EXPECT_FALSE(IsWeekComplete(short_record, 4));
}

}  // namespace
}  // namespace brivo
