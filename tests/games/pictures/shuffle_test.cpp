/*
 * Plays the picture-choosing game on a hand-built scene, stepping the frame loop to chosen
 * seconds, and checks how picks are judged, when the game ends and what odd records do.
 * WriteRecord turns a letter pattern into a record file and has to run before MakeGame, which
 * loads it while starting the game. Tests then call OnObjectTouched directly with slot numbers
 * counted from 1, while the game's arrays count from 0. The end of a game reaches the fixture
 * through a listener that notes its time, its result and how often it came.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/home_game_manager.h"
#include "components/reading/register_reading.h"
#include "core/register.h"
#include "games/pictures/shuffle_game.h"
#include "engine/audio.h"
#include "engine/clock.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene_manager.h"
#include "engine/widgets.h"
#include "support/engine_fixture.h"

namespace brivo {
namespace {
namespace fs = std::filesystem;

class ShuffleTest : public test::EngineFixture {
 protected:
  void SetUp() override {
    RegisterCoreComponents(engine_.registry);
    RegisterReadingComponents(engine_.registry);
    RegisterPictureComponents(engine_.registry);
    InstallRecordSource();
    // The process id keeps runs at the same time apart; a folder left behind under the same id is
    // removed before use.
    root_ = fs::temp_directory_path() / ("brivo-shuffle-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "WeekPacks/07/Shuffle");
    Resources::SetRoots({root_.string()});
    HomeGameManager::USE_LOCAL_RESOURCES() = true;
    HomeGameManager::ActiveWeek() = 7;
  }
  void TearDown() override { fs::remove_all(root_); }

  // Options: 'c' correct, 'w' wrong, one letter per option.
  void WriteRecord(const std::string& pattern) {
    ShuffleGameSetup s;
    s.Objective = "Encontra os animais!";
    s.FinalAudio = "final_1";
    // Emptied first so that the record has exactly as many options as the pattern has letters:
    // "cw" gives pic_0 as correct and pic_1 as wrong.
    s.Options.clear();
    for (size_t i = 0; i < pattern.size(); i++) s.Options.emplace_back("pic_" + std::to_string(i), pattern[i] == 'c');
    s.saveXml((root_ / "WeekPacks/07/Shuffle/shuffle_07.xml").string());
    Resources::ClearCache();  // built-in resources are cached for the run
  }

  ShuffleGame* MakeGame() {
    // Each call replaces the active scene, so one test can play several records in turn.
    Scene& scene = engine_.scenes.SetActiveScene(std::make_unique<Scene>("Shuffle"));
    auto* holder = scene.AddRoot(std::make_unique<SceneObject>("ShuffleGameScript"));
    holder->AddComponent<AudioSource>();
    auto* g = holder->AddComponent<ShuffleGame>();
    auto* text = scene.AddRoot(std::make_unique<SceneObject>("Objective"))->AddComponent<Text>();
    g->ObjectiveText = text;
    for (size_t i = 0; i < 12; i++) {
      g->OptionBackground[i] = scene.AddRoot(std::make_unique<SceneObject>("Ring"))->AddComponent<Image>();
      g->OptionImage[i] = scene.AddRoot(std::make_unique<SceneObject>("Pic"))->AddComponent<Image>();
      auto* res = scene.AddRoot(std::make_unique<SceneObject>("Res"))->AddComponent<Image>();
      // Starts fully transparent, so an alpha of 1 later can only come from the game showing the
      // result.
      res->color.a = 0;
      g->OptionResult[i] = res;
    }
    for (size_t i = 0; i < 4; i++) g->ScoreCounter[i] = scene.AddRoot(std::make_unique<SceneObject>("Mark"))->AddComponent<Image>();
    g->OnGameTerminated.Add([this](bool ok) {
      terminated_at_ = engine_.clock.NowSeconds();
      terminated_ok_ = ok;
      terminations_++;
    });
    g->Initialize(true);
    g->StartGame();
    // The std::string is spelled out because a bare literal would convert to bool and repeat the
    // call above.
    g->Initialize(std::string("intro"));
    return g;
  }
  // Steps whole frames. The small slack keeps a clock that is short of t only by rounding from
  // taking one frame too many.
  void RunUntil(double t) {
    while (engine_.clock.NowSeconds() + 1e-9 < t) FrameLoop::Get().Step();
  }
  int Lit(ShuffleGame* g) {
    int n = 0;
    for (auto& m : g->ScoreCounter) n += m->color == g->RingColorCorrect;
    return n;
  }

  fs::path root_;
  // Negative until a game has ended.
  double terminated_at_ = -1;
  bool terminated_ok_ = false;
  int terminations_ = 0;
};

TEST_F(ShuffleTest, PicksAreRefusedDuringTheIntroThenJudgedOnce) {
  WriteRecord("ccccwwwwwwww");
  ShuffleGame* g = MakeGame();
  EXPECT_EQ(g->ObjectiveText->text, "ENCONTRA OS ANIMAIS!");
  EXPECT_EQ(Lit(g), 0) << "no mark lit at start";
  RunUntil(1.0);
  LogCapture log;
  g->OnObjectTouched(nullptr, 1, 0);
  EXPECT_TRUE(log.Contains("OnObjectTouched: ID:1  GROUP:0"));
  EXPECT_FALSE(g->options_selected[0]) << "refused before 1.4 s";
  RunUntil(1.4);
  EXPECT_TRUE(g->intro_terminated);
  g->OnObjectTouched(nullptr, 1, 0);
  g->OnObjectTouched(nullptr, 1, 0);
  EXPECT_EQ(g->_current_score, 1) << "the second touch on a slot counts nothing";
  EXPECT_EQ(g->OptionBackground[0]->color, g->RingColorCorrect);
  EXPECT_EQ(g->OptionResult[0]->color.a, 1);
  g->OnObjectTouched(nullptr, 5, 0);
  EXPECT_EQ(g->OptionBackground[4]->color, g->RingColorWrong);
  // Slots run from 1 to 12, so 13 and 0 fall just outside on either side and must leave the score
  // alone.
  g->OnObjectTouched(nullptr, 13, 0);
  g->OnObjectTouched(nullptr, 0, 0);
  EXPECT_EQ(g->_current_score, 1);
}

TEST_F(ShuffleTest, ThreeRightAndEightWrongKeepPlayingTheFourthEndsSevenPointSevenLater) {
  // Slots 1, 3, 5 and 12 are right. Touching 1 to 11 therefore gives three right and eight wrong
  // picks, and only the last slot completes the four.
  WriteRecord("cwcwcwwwwwwc");
  ShuffleGame* g = MakeGame();
  RunUntil(1.5);
  for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) g->OnObjectTouched(nullptr, id, 0);
  EXPECT_EQ(g->_current_score, 3);
  EXPECT_EQ(Lit(g), 3);
  RunUntil(20);
  EXPECT_EQ(terminations_, 0);
  double picked = engine_.clock.NowSeconds();
  g->OnObjectTouched(nullptr, 12, 0);
  EXPECT_EQ(Lit(g), 4);
  EXPECT_FALSE(g->IsGameActive()) << "no further picks";
  // Runs beyond the 7.7 s so that a second ending shortly after the first would be counted.
  RunUntil(picked + 10);
  EXPECT_EQ(terminations_, 1);
  EXPECT_TRUE(terminated_ok_);
  EXPECT_NEAR(terminated_at_ - picked, 7.7, 1.0 / 60);
}

TEST_F(ShuffleTest, RecordShapes) {
  {
    // Fifteen options. Slot 12 takes the twelfth letter, a "w", so touching it scores nothing; the
    // last two "c" letters have no slot.
    WriteRecord("cccc" "wwwwwwww" "cc");  // more than twelve: the first twelve are used
    ShuffleGame* g = MakeGame();
    ASSERT_TRUE(g->setup);
    EXPECT_EQ(g->OptionImage[11]->object().name(), "Pic");
    RunUntil(1.5);
    g->OnObjectTouched(nullptr, 12, 0);
    EXPECT_EQ(g->_current_score, 0);
  }
  {
    WriteRecord("ccccwww");  // fewer than twelve: inert
    // Capture starts before MakeGame because the record is loaded, and complained about, inside
    // it.
    LogCapture log;
    ShuffleGame* g = MakeGame();
    RunUntil(2);
    EXPECT_FALSE(g->intro_terminated);
    g->OnObjectTouched(nullptr, 1, 0);
    EXPECT_EQ(g->_current_score, 0);
    EXPECT_TRUE(log.Contains("Shuffle record has only 7 options"));
  }
  {
    fs::remove(root_ / "WeekPacks/07/Shuffle/shuffle_07.xml");  // missing: inert
    // Without this the record of the block above could still be served from the cache after its
    // file is gone.
    Resources::ClearCache();
    LogCapture log;
    ShuffleGame* g = MakeGame();
    RunUntil(2);
    EXPECT_TRUE(log.Contains("CONFIGURATION FILE NOT FOUND!"));
    g->OnObjectTouched(nullptr, 1, 0);
    EXPECT_FALSE(g->options_selected[0]);
  }
}

}  // namespace
}  // namespace brivo

namespace brivo {
namespace {

// The configuration panel shows the week being played, so its save writes that week's
// record (an empty field wrote shuffle_00.xml).
TEST_F(ShuffleTest, TheConfigurationPanelShowsTheWeekAndSavesItsRecord) {
  WriteRecord("ccccwwwwwwww");
  HomeGameManager::EDITING_MODE() = true;
  ShuffleGame* g = MakeGame();
  auto* field = engine_.scenes.ActiveScene()->AddRoot(std::make_unique<SceneObject>("Week"))->AddComponent<TextInput>();
  auto old_cwd = fs::current_path();
  fs::create_directories(root_ / "cwd");
  fs::current_path(root_ / "cwd");
  g->TextWeekNumber = field;
  // MakeGame has already loaded the week, but the field wasn't attached then; loading again fills
  // it in.
  g->loadWeekData(7);
  EXPECT_EQ(field->text, "07");
  g->ClickSaveWeekData();
  EXPECT_TRUE(fs::exists(root_ / "cwd/shuffle_07.xml"));
  EXPECT_FALSE(fs::exists(root_ / "cwd/shuffle_00.xml"));
  // Leaves the folder before TearDown deletes root_, which contains it.
  fs::current_path(old_cwd);
}

}  // namespace
}  // namespace brivo
