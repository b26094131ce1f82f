/*
 * Runs whole game scenes frame by frame and checks the aids for children who cannot read yet: the
 * speaker button that repeats an instruction, the veils and marks on answers, the exit mark and
 * stars of the maze, and the captions. The fixture prepares resource roots and the active week,
 * and Load then builds a scene and takes its game through the start calls. Tests drive the game by
 * touches or pointer input, let engine time pass with RunFor or RunWhile, and read the components'
 * state or the recorded sounds. Content has to be written before Load, which starts the game on
 * it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

#include "app/app.h"
#include "app/backends.h"
#include "app/register_game.h"
#include "core/home_game_manager.h"
#include "core/register.h"
#include "core/caption_settings.h"
#include "components/reading/caption_view.h"
#include "components/reading/instruction_speaker.h"
#include "components/reading/win_celebration.h"
#include "games/maze/exit_mark.h"
#include "games/maze/path_game.h"
#include "games/pictures/shuffle_game.h"
#include "games/quiz/answer_look.h"
#include "games/quiz/memory_game.h"
#include "engine/audio.h"
#include "engine/files.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/resources.h"
#include "engine/scene_manager.h"
#include "engine/screen.h"
#include "engine/value.h"
#include "support/engine_fixture.h"

namespace brivo {
namespace {
namespace fs = std::filesystem;

// The shipped scenes on the built-in resources; the quiz gets synthetic clips of known
// lengths from a folder placed before them, as a week the sample content has not (so none
// of its option pictures or captions show through), and optionally option pictures.
class ReadersTest : public test::EngineFixture {
 protected:
  // The process id keeps test processes running side by side out of each other's folder, and the
  // first remove_all clears what an earlier process with the same id may have left. The data
  // folder lies inside root_, so TearDown removes saved settings too. Week 7 is the default;
  // QuizContent changes it to 99.
  void SetUp() override {
    RegisterGameComponents(engine_.registry);
    InstallRecordSource();
    root_ = fs::temp_directory_path() / ("brivo-readers-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "WeekPacks/99/Memory");
    auto roots = DefaultResourceRoots();
    roots.insert(roots.begin(), root_.string());
    Resources::SetRoots(roots);
    HomeGameManager::USE_LOCAL_RESOURCES() = true;
    HomeGameManager::ActiveWeek() = 7;
    fs::create_directories(root_ / "data");
    files::SetDataFolder((root_ / "data").string());
  }
  void TearDown() override { fs::remove_all(root_); }
  // Writes one week of quiz content and makes that week active, so it must run before Load. The
  // number after "synthetic-clip" is the clip's length in seconds. Each stream is a temporary that
  // closes at the end of its statement, so the files are complete when the scene reads them.
  void QuizContent(int correct) {
    HomeGameManager::ActiveWeek() = 99;
    auto clip = [&](const std::string& n, double len) {
      std::ofstream(root_ / "WeekPacks/99/Memory" / (n + ".mp4")) << "synthetic-clip " << len << " 30";
    };
    clip("pergunta", 4.0);
    clip("loop", 2.0);
    clip("certo", 2.0);
    for (int i = 1; i <= 3; i++) clip("errado" + std::to_string(i), 1.5);
    MemoryGameSetup s;
    s.Question = {0.2, "O que mia?"};
    // The options are due at 0.5, 1.0, 1.5 and 2.0 seconds, all within the 4 second question clip;
    // the waits in the tests are built on these times.
    for (size_t i = 0; i < 4; i++) s.Options[i] = {0.5 + 0.5 * static_cast<double>(i), "opção"};
    s.CorrectOptionNumber = correct;
    s.saveXml((root_ / "WeekPacks/99/Memory/memory_99.xml").string());
  }
  // Option numbers in file names start at 1, while the arrays of the answer look start at 0:
  // option_2.png shows up as picture 1. Any real picture serves, so a shipped one is copied.
  void OptionPicture(int n) {
    fs::copy_file(*Resources::FindFile("Shuffle/correct", AssetKind::Picture), root_ / "WeekPacks/99/Memory" / ("option_" + std::to_string(n) + ".png"));
  }
  // The termination handler is added before the game starts so that no ending is missed, and it
  // counts endings whatever their flag says. speaker_ is set only here, so SpeakerUsable and
  // direct uses of it need an earlier Load.
  template <class G>
  G* Load(const std::string& scene, const std::string& holder) {
    engine_.scenes.SetActiveScene(engine_.scenes.BuildScene(scene));
    auto* g = engine_.scenes.Find(holder)->GetComponent<G>();
    g->OnGameTerminated.Add([this](bool) { terminations_++; });
    g->Initialize(true);
    g->StartGame();
    g->Initialize(std::string("intro"));
    speaker_ = engine_.scenes.Find("ButtonSpeaker")->GetComponent<InstructionSpeaker>();
    return g;
  }
  bool SpeakerUsable() { return speaker_->SpeakerButton->IsInteractable(); }
  void Step() { FrameLoop::Get().Step(); }
  // Steps until the engine clock has moved on by s seconds. The small tolerance stops rounding in
  // the summed frame times from costing one frame more.
  void RunFor(double s) {
    double until = engine_.clock.NowSeconds() + s;
    while (engine_.clock.NowSeconds() + 1e-9 < until) Step();
  }
  // Tests the condition before the first step, so it may run no frame at all. Reaching the limit,
  // in engine seconds, ends the wait without an error, which is why callers check the state
  // afterwards.
  void RunWhile(const std::function<bool()>& cond, double limit = 30) {
    double until = engine_.clock.NowSeconds() + limit;
    while (cond() && engine_.clock.NowSeconds() < until) Step();
  }
  // Counts over the whole recording, not since the last call, and matches any clip whose name
  // contains the text. The cast holds only while the mixer in use is a RecordingMixer.
  int Plays(const std::string& clip) {
    int n = 0;
    for (auto& r : static_cast<RecordingMixer&>(Mixer()).records())
      n += r.action == "play" && r.clip.find(clip) != std::string::npos;
    return n;
  }
  // The index starts at 0, whereas OnObjectTouched and OptionPressable take option numbers from 1.
  bool Veiled(QuizAnswerLook* look, size_t i) { return look->Veils[i]->activeSelf(); }

  fs::path root_;
  InstructionSpeaker* speaker_ = nullptr;
  int terminations_ = 0;
};

TEST_F(ReadersTest, QuizButtonsFadeWhileRefusedAndAWrongOneKeepsACross) {
  QuizContent(3);
  auto* g = Load<MemoryGame>("Memory", "MemoryGameScript");
  auto* look = engine_.scenes.Find("MemoryGameScript")->GetComponent<QuizAnswerLook>();
  ASSERT_NE(look, nullptr);
  RunFor(8);  // every feedback clip in place
  g->StartQuestion();
  // At 0.6 s only the first option, due at 0.5 s, has had its turn.
  RunFor(0.6);
  EXPECT_TRUE(Veiled(look, 0)) << "refused until all four are shown";
  // Now 2.2 s in: past the last option at 2.0 s but before the question clip ends at 4.0 s, so the
  // options are open while the speaker is still refused.
  RunFor(1.6);
  for (size_t i = 0; i < 4; i++) EXPECT_FALSE(Veiled(look, i)) << i;
  EXPECT_FALSE(SpeakerUsable()) << "the question is still being asked";

  g->OnObjectTouched(nullptr, 1, 0);
  Step();
  Step();
  ASSERT_EQ(g->_current_state, MemoryGameStates::FEEDBACK_WRONG);
  for (size_t i = 0; i < 4; i++) EXPECT_TRUE(Veiled(look, i)) << "no touch is taken during the feedback";
  EXPECT_TRUE(look->Marks[0]->object().activeSelf());
  EXPECT_EQ(look->Marks[0]->sprite, Resources::LoadSprite("Shuffle/incorrect"));
  EXPECT_FALSE(look->Marks[1]->object().activeSelf());

  // OptionPressable turns true again even for the option already tried, so this waits for the quiz
  // to take touches, not for that option's veil to go.
  RunWhile([&] { return !g->OptionPressable(1); });
  EXPECT_EQ(g->_current_state, MemoryGameStates::AWAITING_ANSWER);
  // One more frame lets the veils follow the state the game has just reached.
  Step();
  EXPECT_TRUE(Veiled(look, 0)) << "a tried option stays faded";
  for (size_t i = 1; i < 4; i++) EXPECT_FALSE(Veiled(look, i)) << "pressable again: " << i;
  // The first touch after the veil lifts is taken (kept through the clip change when the
  // loop's transition still runs).
  g->OnObjectTouched(nullptr, 2, 0);
  RunWhile([&] { return g->_current_state == MemoryGameStates::AWAITING_ANSWER; }, 0.5);
  EXPECT_EQ(g->_current_state, MemoryGameStates::FEEDBACK_WRONG);

  RunWhile([&] { return !g->OptionPressable(2); });
  g->OnObjectTouched(nullptr, 3, 0);
  // _selected_option starts at 0, so entry 2 is option 3, the right one here. The short limit lets
  // a lost touch show up in the checks below.
  RunWhile([&] { return !g->_selected_option[2]; }, 0.5);
  Step();
  EXPECT_EQ(look->Marks[2]->sprite, Resources::LoadSprite("Shuffle/correct"));
  EXPECT_FALSE(Veiled(look, 2)) << "the right answer stays bright";
  RunWhile([&] { return terminations_ == 0; });
  EXPECT_EQ(terminations_, 1);
}

TEST_F(ReadersTest, QuizSpeakerReplaysTheQuestionFromItsStartAndByItselfAfterTwentySeconds) {
  QuizContent(1);
  auto* g = Load<MemoryGame>("Memory", "MemoryGameScript");
  RunFor(8);
  g->StartQuestion();
  RunWhile([&] { return !SpeakerUsable(); });
  EXPECT_EQ(g->_current_state, MemoryGameStates::AWAITING_ANSWER);
  // The quiet time is measured from this click, not from the end of the replay it starts.
  double clicked = engine_.clock.NowSeconds();
  speaker_->SpeakerButton->Click();
  EXPECT_EQ(g->_current_state, MemoryGameStates::ASKING_QUESTION);
  RunFor(0.5);
  EXPECT_EQ(g->current_video_player.get(), g->VideoPlayerQuestion.get());
  // Half a second after the click a restarted clip stands near 0.5 s; one left where it was would
  // be near its end at 4 s.
  EXPECT_LT(g->VideoPlayerQuestion->time(), 0.6) << "the clip starts again from its beginning";
  EXPECT_TRUE(g->OptionPressable(1)) << "the shown options can still be touched during the replay";
  RunWhile([&] { return g->_current_state != MemoryGameStates::AWAITING_ANSWER; });
  EXPECT_EQ(speaker_->replays(), 1);

  // Without any touch the question comes again 20 s after it was last asked for, or as soon
  // as the quiz can take it (a clip change closes it for a moment).
  RunWhile([&] { return speaker_->replays() == 1; }, 40);
  EXPECT_EQ(speaker_->replays(), 2);
  EXPECT_NEAR(engine_.clock.NowSeconds() - clicked, 20.0, 0.5);

  // A held finger restarts the quiet time.
  RunWhile([&] { return !SpeakerUsable(); });
  // 15 s and 10 s together are more than the 20 s limit, so the count can stay at 2 only because
  // the held frame between them started the time afresh.
  RunFor(15);
  Input::Get().SetHeld(true);
  Step();
  Input::Get().SetHeld(false);
  RunFor(10);
  EXPECT_EQ(speaker_->replays(), 2);
}

TEST_F(ReadersTest, QuizWithoutOptionPicturesLooksAsBeforeAndAPictureMovesItsWordAside) {
  QuizContent(1);
  OptionPicture(2);
  auto* g = Load<MemoryGame>("Memory", "MemoryGameScript");
  // The pictures are looked at only after a first frame has run.
  Step();
  auto* look = engine_.scenes.Find("MemoryGameScript")->GetComponent<QuizAnswerLook>();
  EXPECT_TRUE(look->HasPicture(1));
  EXPECT_TRUE(look->Pictures[1]->object().activeSelf());
  for (size_t i : {0u, 2u, 3u}) {
    EXPECT_FALSE(look->HasPicture(i));
    EXPECT_FALSE(look->Pictures[i]->object().activeSelf());
    EXPECT_EQ(g->OptionText[i]->object().localPosition.x, 0) << "no picture: the word stays centred";
  }
  EXPECT_GT(g->OptionText[1]->object().localPosition.x, 0);
}

TEST_F(ReadersTest, MazeSpeakerRepeatsTheDescriptionButNeverDuringJudging) {
  auto* g = Load<PathGame>("Path", "PathGameScript");
  RunFor(1.6);
  EXPECT_EQ(Plays("path_description_07"), 1);
  ASSERT_TRUE(SpeakerUsable());
  speaker_->SpeakerButton->Click();
  // Read straight after the click with no frame between, so the click itself has to start the
  // sound.
  EXPECT_EQ(Plays("path_description_07"), 2);
  // Just over 20 s from the click, enough for one automatic repeat but not for two.
  RunFor(20.1);
  EXPECT_EQ(Plays("path_description_07"), 3) << "again after 20 s without a touch";

  g->playing_game = false;  // an exit is being judged
  Step();
  EXPECT_FALSE(SpeakerUsable());
  speaker_->SpeakerButton->Click();
  // Longer than the 20 s quiet time, so this covers the automatic repeat as well as the refused
  // click.
  RunFor(25);
  EXPECT_EQ(Plays("path_description_07"), 3);
}

// The route of week 7 from its solution file, traced with a held finger.
TEST_F(ReadersTest, MazeExitShowsACrossThenATickWhileJudged) {
  // Set before the scene is loaded, because the pointer positions computed in trace are pixels of
  // a screen this size.
  Screen::SetSize(1920, 1080);
  std::ifstream in(fs::path(BRIVO_CONTENT_DIR) / "resources/WeekPacks/07/solution.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string err;
  auto parsed = ParseJson(text.str(), "solution.json", &err);
  ASSERT_TRUE(parsed) << err;
  // Only a reference into parsed, which therefore has to live as long as the routes are used.
  const Value& sol = *parsed;
  auto* g = Load<PathGame>("Path", "PathGameScript");
  auto* mark = engine_.scenes.Find("PathGameScript")->GetComponent<ExitMark>();
  RunFor(1.6);
  // Moves the held finger one cell per frame. The release after the last cell runs no frame, so
  // the game first sees it at the caller's next Step.
  auto trace = [&](const Value& route) {
    for (size_t k = 0; k < route.Size(); k++) {
      const Value& c = route.At(k);
      // Turns a cell into pixels, 48 to a cell, with the row subtracted: cell (2, 3) becomes
      // (240.5 + 96, 668.5 - 144) = (336.5, 524.5).
      Input::Get().SetPointer({240.5f + 48 * c.At(0).Number(), 668.5f - 48 * c.At(1).Number()});
      Input::Get().SetHeld(true);
      Step();
    }
    Input::Get().SetHeld(false);
  };
  EXPECT_FALSE(mark->Mark->object().activeSelf());
  // "path_wrong_routes" is a list of routes and the first is taken; "path", used further down, is
  // a single route.
  trace(sol.Get("path_wrong_routes")->At(0));
  ASSERT_FALSE(g->playing_game);
  Step();
  EXPECT_TRUE(mark->Mark->object().activeSelf());
  EXPECT_EQ(mark->Mark->sprite, Resources::LoadSprite("Shuffle/incorrect"));
  // The last circle of the current path is its exit. It is read while the judging still runs,
  // since the path is replaced afterwards.
  Vec3 exit = g->CurrentPathCircles->Child(g->CurrentPathCircles->ChildCount() - 1)->position();
  EXPECT_NEAR(mark->Mark->object().position().x, exit.x, 0.01);
  EXPECT_NEAR(mark->Mark->object().position().y, exit.y, 0.01);
  // Play resumes by itself after a wrong exit, so the right route can be traced in the same game.
  RunWhile([&] { return !g->playing_game; });
  Step();
  EXPECT_FALSE(mark->Mark->object().activeSelf()) << "gone with the path";
  auto* stars = engine_.scenes.Find("Canvas/Celebration")->GetComponent<WinCelebration>();
  EXPECT_EQ(stars->bursts(), 0) << "a wrong exit is no win";
  trace(*sol.Get("path"));
  Step();
  EXPECT_EQ(mark->Mark->sprite, Resources::LoadSprite("Shuffle/correct"));
  RunFor(1.0);
  EXPECT_EQ(stars->bursts(), 1);
  EXPECT_GT(stars->flying(), 0) << "stars move during the wait";
  RunWhile([&] { return terminations_ == 0; });
  EXPECT_EQ(terminations_, 1);
  EXPECT_GE(stars->bursts(), 3) << "and go on until the game selection comes";
}

TEST_F(ReadersTest, PicturesSpeakerWaitsForTheFirstDescription) {
  auto* g = Load<ShuffleGame>("Shuffle", "ShuffleGameScript");
  // After one frame the first description is not over yet, so there is nothing to repeat.
  Step();
  EXPECT_FALSE(SpeakerUsable());
  RunFor(1.6);
  EXPECT_TRUE(g->intro_terminated);
  EXPECT_TRUE(SpeakerUsable());
  speaker_->Replay();
  // One play from the introduction and one from Replay, called here without the button.
  EXPECT_EQ(Plays("shuffle_description_07"), 2);
}

TEST_F(ReadersTest, CaptionsFollowTheClipOnScreenOnlyWhenSwitchedOn) {
  QuizContent(1);
  std::ofstream(root_ / "WeekPacks/99/Memory/pergunta.vtt")
      << "WEBVTT\n\n00:00.300 --> 00:01.500\nO que mia?\n\n00:02.000 --> 00:03.500\nO gato ou o cão?\n";
  std::ofstream(root_ / "WeekPacks/99/Memory/errado1.vtt") << "not captions";  // broken: shows nothing
  auto* g = Load<MemoryGame>("Memory", "MemoryGameScript");
  auto* view = engine_.scenes.Find("MemoryGameScript")->GetComponent<CaptionView>();
  ASSERT_NE(view, nullptr);
  RunFor(8);
  g->StartQuestion();
  // The checks follow the cue times: 1.0 s lies in the first cue (0.3 to 1.5), 0.75 s more gives
  // 1.75 in the gap, and another 0.5 s gives 2.25 in the second cue (2.0 to 3.5).
  RunFor(1.0);
  EXPECT_FALSE(view->Panel->activeSelf()) << "off by default";
  EXPECT_EQ(view->Label->text, "");

  CaptionSettings::Set(true);
  // Switching captions on in the middle of a cue must show that cue at the next frame, without
  // waiting for a new clip.
  Step();
  EXPECT_TRUE(view->Panel->activeSelf());
  EXPECT_EQ(view->Label->text, "O que mia?");
  RunFor(0.75);  // between the cues
  EXPECT_FALSE(view->Panel->activeSelf());
  RunFor(0.5);
  EXPECT_EQ(view->Label->text, "O gato ou o cão?");
  RunWhile([&] { return g->_current_state != MemoryGameStates::AWAITING_ANSWER; });
  RunFor(0.5);
  EXPECT_EQ(view->Label->text, "") << "the loop has no caption file";

  RunWhile([&] { return !g->OptionPressable(1); });
  g->OnObjectTouched(nullptr, 2, 0);
  // One second is still inside the wrong-answer clip of 1.5 s, so the feedback state can be
  // checked.
  RunFor(1.0);
  EXPECT_EQ(g->_current_state, MemoryGameStates::FEEDBACK_WRONG);
  EXPECT_EQ(view->Label->text, "") << "a broken caption file shows nothing";
  EXPECT_EQ(view->Track("errado1"), nullptr);
}

// The setting lives in its own file: written when it changes, read back on the next run,
// off when the file is missing or unreadable; the progress file is never touched.
TEST_F(ReadersTest, CaptionSettingIsKeptInItsOwnFile) {
  fs::path file = root_ / "data/captions.xml";
  EXPECT_FALSE(CaptionSettings::On());
  EXPECT_FALSE(fs::exists(file)) << "reading the default writes nothing";
  CaptionSettings::Set(true);
  ASSERT_TRUE(fs::exists(file));
  // Drops the value held in memory, so the next On() has to read the file as a new run would.
  CaptionSettings::Forget();
  EXPECT_TRUE(CaptionSettings::On());
  // The text breaks off inside its elements. It has to read as off, and not keep the earlier true
  // value.
  std::ofstream(file) << "<CaptionSettingsData><CaptionsOn>sim";
  CaptionSettings::Forget();
  EXPECT_FALSE(CaptionSettings::On());
  EXPECT_FALSE(fs::exists(root_ / "data/completed.xml"));
}

}  // namespace
}  // namespace brivo
