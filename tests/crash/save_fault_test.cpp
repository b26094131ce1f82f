// Saves that fail inside the game flow: the old progress file survives, the manager logs
// and returns false, the progress stays in memory, and the child still gets the next screen.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "../core/core_fixture.h"
#include "engine/engine_events.h"

namespace brivo {
namespace {

namespace fs = std::filesystem;
using files::FaultPoint;

class SaveFaultTest : public test::ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    // Scenes the flow moves to after a game: a plain screen each, the manager carries on.
    for (const char* name : {"GameSelection", "WeekSelection"})
      std::ofstream(dir_ / "res/scenes" / (std::string(name) + ".json"))
          << R"({"objects": [{"name": ")" << name << R"(Script", "components": [{"type": "SpriteGame"}]}]})";
    m_ = StartManager();
    FrameLoop::Get().Step();
  }
  // Fails every attempt of one step of the save with err.
  void FailAt(FaultPoint point, int err) {
    files::SetFaultHook([point, err](FaultPoint p) { return p == point ? err : 0; });
  }
  std::string OnDisk() const { return files::ReadAll((dir_ / "data/completed.xml").string()).value_or("<missing>"); }
  std::vector<std::string> DataFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ / "data")) names.push_back(e.path().filename().string());
    return names;
  }
  // Plays game 2 of recording 4 (emission 2) to its end.
  void EndGame() {
    HomeGameManager::ActiveWeek() = 4;
    m_->ActiveGameNumber = 2;
    m_->Active_game_OnGameTerminated(true);
  }
  // The saves of the progress file, in order.
  std::vector<SaveDoneEvent> ProgressSaves(const EventRecorder& events) const {
    std::vector<SaveDoneEvent> out;
    for (const SaveDoneEvent& e : events.Of<SaveDoneEvent>())
      if (e.file == (dir_ / "data/completed.xml").string()) out.push_back(e);
    return out;
  }
  bool Flag(int emission, int game) const { return IsGameCompleted(m_->CompletedGames, emission, game); }
  HomeGameManager* m_ = nullptr;
};

TEST_F(SaveFaultTest, EachFailingStepKeepsTheOldFileAndTheGameGoesOn) {
  struct Case {
    FaultPoint point;
    int err;
    bool replaced;  // the rename happened before the failure
    bool saved;     // SaveProgress reports success
  } cases[] = {
      {FaultPoint::Open, ENOSPC, false, false},  {FaultPoint::Open, EROFS, false, false},
      {FaultPoint::Write, ENOSPC, false, false}, {FaultPoint::Write, EDQUOT, false, false},
      {FaultPoint::Write, EIO, false, false},    {FaultPoint::Fsync, EIO, false, false},
      {FaultPoint::Fsync, ENOSPC, false, false}, {FaultPoint::Rename, ENOSPC, false, false},
      {FaultPoint::Rename, EACCES, false, false},
      // The new file is in place; only its folder entry may not be on the disk yet.
      {FaultPoint::FsyncDir, EIO, true, false},
      // A file system that cannot sync folders at all.
      {FaultPoint::FsyncDir, EINVAL, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("point ") + std::to_string(static_cast<int>(c.point)) + ", " + std::strerror(c.err));
    m_->CompletedGames = CompletedGamesData();
    ASSERT_TRUE(m_->SaveProgress());
    const std::string old_text = OnDisk();

    FailAt(c.point, c.err);
    EventRecorder events;
    EndGame();
    std::vector<SaveDoneEvent> saves = ProgressSaves(events);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].ok, c.saved);
    if (!c.saved) {
      EXPECT_NE(saves[0].error.find(std::strerror(c.err)), std::string::npos) << "the reason: " << saves[0].error;
    }
    EXPECT_TRUE(Flag(2, 2)) << "kept in memory for the next save";
    EXPECT_EQ(m_->SaveProgress(), c.saved) << "a second try fails the same way";
    if (c.replaced) {
      auto read = record::FromXml<CompletedGamesData>(OnDisk());
      ASSERT_TRUE(read);
      EXPECT_TRUE(IsGameCompleted(*read, 2, 2));
    } else {
      EXPECT_EQ(OnDisk(), old_text) << "the old file is untouched";
    }
    EXPECT_EQ(DataFiles(), std::vector<std::string>{"completed.xml"}) << "no temp file is left";

    // The flow went on: the game selection loads and the manager lives on.
    EXPECT_EQ(Pending(), "GameSelection");
    FrameLoop::Get().Step();
    ASSERT_NE(engine_.scenes.ActiveScene(), nullptr);
    EXPECT_EQ(engine_.scenes.ActiveScene()->name(), "GameSelection");
    EXPECT_EQ(HomeGameManager::instance(), m_);

    // Room on the disk again: the next save carries the progress that could not be written.
    files::SetFaultHook({});
    ASSERT_TRUE(m_->SaveProgress());
    auto read = record::FromXml<CompletedGamesData>(OnDisk());
    ASSERT_TRUE(read);
    EXPECT_TRUE(IsGameCompleted(*read, 2, 2));
  }
}

TEST_F(SaveFaultTest, ProgrammeCompletedOnAFullDiskStillCongratulates) {
  for (auto& w : m_->CompletedGames.Weeks) w.GamesCompleted = {true, true, true};
  m_->CompletedGames.Weeks[1].GamesCompleted[1] = false;
  ASSERT_TRUE(m_->SaveProgress());
  const std::string old_text = OnDisk();

  // The game's flag and then the programme's completion: both saves fail.
  std::map<FaultPoint, int> calls;
  files::SetFaultHook([&calls](FaultPoint p) {
    calls[p]++;
    return p == FaultPoint::Write ? ENOSPC : 0;
  });
  EventRecorder events;
  EndGame();
  std::vector<SaveDoneEvent> saves = ProgressSaves(events);
  ASSERT_EQ(saves.size(), 2u);
  EXPECT_FALSE(saves[0].ok);
  EXPECT_FALSE(saves[1].ok);
  EXPECT_EQ(calls[FaultPoint::Write], 2);
  EXPECT_EQ(calls[FaultPoint::Rename], 0);
  EXPECT_EQ(Pending(), "WeekSelection");
  EXPECT_EQ(m_->scene_options, "congratulations");
  EXPECT_TRUE(m_->CompletedGames.AppCompleted);
  EXPECT_EQ(OnDisk(), old_text);
  FrameLoop::Get().Step();
  ASSERT_NE(engine_.scenes.ActiveScene(), nullptr);
  EXPECT_EQ(engine_.scenes.ActiveScene()->name(), "WeekSelection");

  files::SetFaultHook({});
  ASSERT_TRUE(m_->SaveProgress());
  auto read = record::FromXml<CompletedGamesData>(OnDisk());
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->AppCompleted);
  EXPECT_TRUE(IsProgramComplete(*read));
}

}  // namespace
}  // namespace brivo
