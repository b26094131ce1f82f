/*
 * Plays the video quiz frame by frame on a hand-built scene and checks its texts, answers and clip
 * changes against the clock. Clips and record are written first, MakeGame loads them and enters
 * the intro, and StartQuestion begins the timed texts. Answers come in by calling OnObjectTouched
 * or as pointer events through Input. The game goes from the question to awaiting an answer and
 * then to feedback; a wrong answer leads back to awaiting, the right one to the end. Each clip
 * change closes animation_ready for a moment, so tests wait for the gate as well as for the state.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/home_game_manager.h"
#include "components/reading/register_reading.h"
#include "core/register.h"
#include "games/quiz/memory_game.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "components/interaction/interactive_object.h"
#include "engine/scene_manager.h"
#include "engine/screen.h"
#include "engine/touch_answer.h"
#include "support/engine_fixture.h"

namespace brivo {
namespace {
namespace fs = std::filesystem;

class QuizTest : public test::EngineFixture {
 protected:
  void SetUp() override {
    RegisterCoreComponents(engine_.registry);
    RegisterReadingComponents(engine_.registry);
    RegisterQuizComponents(engine_.registry);
    InstallRecordSource();
    root_ = fs::temp_directory_path() / ("brivo-quiz-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "WeekPacks/07/Memory");
    Resources::SetRoots({root_.string()});
    HomeGameManager::USE_LOCAL_RESOURCES() = true;
    HomeGameManager::ActiveWeek() = 7;
    // The tests' waits are built on these lengths in seconds: with a question clip of 4 s, for
    // example, the check 0.3 s before its end comes at 3.7.
    Clip("pergunta", 4.0);
    Clip("loop", 2.0);
    Clip("certo", 2.0);
    for (int i = 1; i <= 3; i++) Clip("errado" + std::to_string(i), 1.5);
  }
  void TearDown() override { fs::remove_all(root_); }
  // A clip is a short text file that carries its length. Writing a name again replaces the file,
  // which is how a test gets longer clips.
  void Clip(const std::string& name, double len) {
    std::ofstream(root_ / "WeekPacks/07/Memory" / (name + ".mp4")) << "synthetic-clip " << len << " 30";
  }
  // times needs five entries, the question's and then one for each option; fewer would read past
  // the end. correct counts from 1, and 0 leaves no option right.
  void Record(int correct, std::vector<double> times) {
    MemoryGameSetup s;
    s.Question = {times[0], "Que animal mia?"};
    for (int i = 0; i < 4; i++) s.Options[static_cast<size_t>(i)] = {times[static_cast<size_t>(i + 1)], "opção " + std::to_string(i + 1)};
    s.CorrectOptionNumber = correct;
    s.saveXml((root_ / "WeekPacks/07/Memory/memory_07.xml").string());
    Resources::ClearCache();
  }
  VideoPlayer* Player(Scene& s, const std::string& name) {
    auto* o = s.AddRoot(std::make_unique<SceneObject>(name));
    return o->AddComponent<VideoPlayer>();
  }
  MemoryGame* MakeGame() {
    Scene& s = engine_.scenes.SetActiveScene(std::make_unique<Scene>("Memory"));
    auto* holder = s.AddRoot(std::make_unique<SceneObject>("MemoryGameScript"));
    holder->AddComponent<AudioSource>();
    auto* g = holder->AddComponent<MemoryGame>();
    g->IntroGroup = s.AddRoot(std::make_unique<SceneObject>("Intro"));
    auto* q = s.AddRoot(std::make_unique<SceneObject>("Question"));
    g->QuestionText = q->AddComponent<Text>();
    g->QuestionCanvas = q->AddComponent<CanvasGroup>();
    for (size_t i = 0; i < 4; i++) {
      auto* o = s.AddRoot(std::make_unique<SceneObject>("Option" + std::to_string(i + 1)));
      g->OptionText[i] = o->AddComponent<Text>();
      g->OptionCanvas[i] = o->AddComponent<CanvasGroup>();
      g->OptionImage[i] = o->AddComponent<Image>();
      // At 300 wide and 400 apart, neighbouring options don't overlap, so a pointer event on one
      // centre meets one option.
      o->size = {300, 160};
      o->SetPosition(OptionAt(i));
      auto* touch = o->AddComponent<InteractiveObject>();
      touch->AllowDragging = false;
      // Touch IDs count from 1 while the game's arrays count from 0: ID 3 is _selected_option[2].
      touch->ID = static_cast<int32_t>(i + 1);
      touch->spriteGame = g;
    }
    g->VideoPlayerQuestion = Player(s, "Question player");
    g->VideoPlayerLoop = {Player(s, "Loop 1"), Player(s, "Loop 2")};
    g->VideoPlayerCorrect = Player(s, "Correct");
    g->VideoPlayerWrong = {Player(s, "Wrong 1"), Player(s, "Wrong 2"), Player(s, "Wrong 3")};
    g->ScreenAnimator = holder->AddComponent<Animator>();
    g->OnGameTerminated.Add([this](bool) {
      terminations_++;
      terminated_at_ = engine_.clock.NowSeconds();
    });
    g->Initialize(true);
    g->StartGame();
    g->Initialize(std::string("intro"));
    return g;
  }
  static Vec3 OptionAt(size_t i) { return {300.0f + 400.0f * static_cast<float>(i), 300, 0}; }
  // Takes a point in design units and turns it into screen units, which is what Input expects. The
  // event is only queued; the next Step delivers it.
  static void Push(InputEvent::Type t, Vec3 design) {
    Input::Get().Push({t, Screen::Fit().DesignToScreen({design.x, design.y}), {}, {}});
  }
  void Step() { FrameLoop::Get().Step(); }
  void RunUntil(double t) {
    while (engine_.clock.NowSeconds() + 1e-9 < t) Step();
  }
  // Gives up quietly after limit seconds instead of hanging. Reaching the limit is no failure by
  // itself, so callers check the outcome afterwards.
  void RunWhile(const std::function<bool()>& cond, double limit = 60) {
    double until = engine_.clock.NowSeconds() + limit;
    while (cond() && engine_.clock.NowSeconds() < until) Step();
  }
  // A touch on an untried option would be judged now.
  static bool Accepting(MemoryGame* g) {
    using S = MemoryGameStates;
    // The question's text counts as a step too, hence the + 1: a touch during the question is
    // judged only once that text and all options are out.
    return g->IsGameActive() && g->animation_ready &&
           (g->_current_state == S::AWAITING_ANSWER ||
            (g->_current_state == S::ASKING_QUESTION && g->_question_current_step >= MemoryGame::TOTAL_OPTIONS + 1));
  }
  // Counts the question and the options, 0 to 5. Only an alpha of exactly 1 counts, so a text
  // still fading in doesn't.
  int Visible(MemoryGame* g) {
    int n = g->QuestionCanvas->alpha == 1;
    for (auto& c : g->OptionCanvas) n += c->alpha == 1;
    return n;
  }
  // The order matters: a test loops from kTap to kSecondFinger and uses the value as an index into
  // its list of names.
  enum TouchKind { kTap, kOneFrame, kHeld, kSecondFinger };
  std::vector<double> GateCloses();
  double TouchOption(TouchKind kind, size_t opt, Vec3 away);
  fs::path root_;
  // Tests that play several games set this back to 0 before each one.
  int terminations_ = 0;
  double terminated_at_ = -1;
};

TEST_F(QuizTest, IntroHoldsTheStillThenTextsAppearAtTheirTimesOnePerFrame) {
  // Options 1 and 2 share the time 1.0 to make two texts fall due in the same frame.
  Record(2, {0.5, 1.0, 1.0, 2.0, 3.0});
  MemoryGame* g = MakeGame();
  // Three seconds is as long as the latest display time, yet nothing shows: the times count from
  // StartQuestion, not from the opening of the scene.
  RunUntil(3);
  EXPECT_EQ(g->_current_state, MemoryGameStates::GAME_INTRO);
  EXPECT_EQ(g->VideoPlayerQuestion->frame(), 1) << "the intro shows the question clip's second frame";
  EXPECT_FALSE(g->VideoPlayerQuestion->isPlaying());
  EXPECT_EQ(Visible(g), 0);
  EXPECT_EQ(g->QuestionText->text, "QUE ANIMAL MIA?");
  // Upper case has to cover accented letters too, not just plain ASCII.
  EXPECT_EQ(g->OptionText[2]->text, "OPÇÃO 3");

  g->StartQuestion();
  double start = engine_.clock.NowSeconds();
  RunUntil(start + 1.0);
  int at_one = Visible(g);
  Step();
  EXPECT_EQ(at_one + 1, Visible(g)) << "two texts due together appear on successive frames";
  RunUntil(start + 3.1);
  EXPECT_EQ(Visible(g), 5);
  EXPECT_TRUE(g->VideoPlayerQuestion->isPlaying());
}

TEST_F(QuizTest, TouchesWaitForAllOptionsOrTheQuestionEndAndATriedOptionIsRefused) {
  Record(2, {0.5, 1.0, 1.5, 2.0, 9.0});  // option 4 appears after the clip ended
  MemoryGame* g = MakeGame();
  RunUntil(0.5);
  g->StartQuestion();
  double start = engine_.clock.NowSeconds();
  // By now options 1 to 3 are out, so option 1 is visible; its touch is still refused because
  // option 4 is due only at 9 s.
  RunUntil(start + 2.5);
  g->OnObjectTouched(nullptr, 1, 0);
  // Two frames give a touch that was taken time to change the state; the unchanged state then
  // means it was ignored.
  Step();
  Step();
  EXPECT_EQ(g->_current_state, MemoryGameStates::ASKING_QUESTION) << "ignored while options are hidden";
  RunWhile([&] { return g->_current_state != MemoryGameStates::AWAITING_ANSWER; });
  // The state changes while the clip transition is still running, so the gate needs its own wait;
  // a touch made in between would test something else.
  RunWhile([&] { return !g->animation_ready; });
  g->OnObjectTouched(nullptr, 1, 0);
  Step();
  Step();
  EXPECT_EQ(g->_current_state, MemoryGameStates::FEEDBACK_WRONG);
  RunWhile([&] { return g->_current_state != MemoryGameStates::AWAITING_ANSWER; });
  RunWhile([&] { return !g->animation_ready; });
  g->OnObjectTouched(nullptr, 1, 0);
  Step();
  Step();
  EXPECT_EQ(g->_current_state, MemoryGameStates::AWAITING_ANSWER) << "a tried option is refused";
}

TEST_F(QuizTest, WrongPlayersRotateAndLoopsAlternate) {
  Record(0, {0.1, 0.2, 0.3, 0.4, 0.5});  // no right option
  MemoryGame* g = MakeGame();
  RunUntil(8);  // every clip placed
  g->StartQuestion();
  std::vector<std::string> feedback, loops;
  for (int opt = 1; opt <= 4; opt++) {
    RunWhile([&] { return g->_current_state != MemoryGameStates::AWAITING_ANSWER || !g->animation_ready; });
    // Noted before the touch, while the loop player is still the current one; afterwards it would
    // be the feedback player.
    loops.push_back(g->current_video_player ? g->current_video_player->object().name() : "-");
    g->OnObjectTouched(nullptr, opt, 0);
    RunWhile([&] { return g->_current_state != MemoryGameStates::FEEDBACK_WRONG; });
    RunUntil(engine_.clock.NowSeconds() + 0.35);  // the swap shows the new player after 0.3 s
    feedback.push_back(g->current_video_player->object().name());
  }
  // The fourth wrong answer comes round to the first of the three players.
  EXPECT_EQ(feedback, (std::vector<std::string>{"Wrong 1", "Wrong 2", "Wrong 3", "Wrong 1"}));
  EXPECT_EQ(g->_incorrect_answers, 4);
  EXPECT_EQ(loops[0], "Loop 1");
  for (size_t i = 1; i < loops.size(); i++) EXPECT_NE(loops[i], loops[i - 1]) << "the two loop players take turns";
}

TEST_F(QuizTest, ClipChangeOverlapsAndTheGateReopensAfterTheTransition) {
  Record(1, {0.1, 0.2, 0.3, 0.4, 0.5});
  MemoryGame* g = MakeGame();
  RunUntil(8);
  LogCapture log;
  g->StartQuestion();
  RunUntil(engine_.clock.NowSeconds() + 0.4);
  EXPECT_TRUE(log.Contains("Reboot time!")) << "the question clip asked for again";
  EXPECT_FALSE(log.Contains("Goto frame 1 ")) << "the question clip continues, it is not restarted";
  // The question clip is 4 s long: the check fires 0.3 s before its end.
  RunWhile([&] { return g->animation_ready; });
  double e = engine_.clock.NowSeconds();
  VideoPlayer* question = g->VideoPlayerQuestion.get();
  // 4.0 - 0.3 = 3.7, give or take a thirtieth of a second for the step in which the check falls.
  EXPECT_NEAR(question->time(), 3.7, 1.0 / 30);
  EXPECT_TRUE(g->ScreenAnimator->GetBool("StartAnimation"));
  EXPECT_EQ(g->current_video_player.get(), question) << "the old clip stays on screen during the overlap";
  EXPECT_TRUE(g->VideoPlayerLoop[0]->isPlaying()) << "the new one already plays, hidden";
  // The tiny addition makes sure that the frame landing on the mark is included despite rounding.
  RunUntil(e + 0.18 + 1e-6);
  EXPECT_FALSE(g->ScreenAnimator->GetBool("StartAnimation"));
  RunUntil(e + 0.3 + 1e-6);
  EXPECT_EQ(g->current_video_player.get(), g->VideoPlayerLoop[0].get());
  // A player leaves the screen by being scaled to nothing; its object stays in the scene.
  EXPECT_EQ(question->object().localScale.x, 0);
  EXPECT_FALSE(g->animation_ready);
  // One frame more than 0.36 s, as the reopening may only be seen in the frame after.
  RunUntil(e + 0.36 + 1.0 / 60);
  EXPECT_TRUE(g->animation_ready);
}

TEST_F(QuizTest, RightAnswerEndsTheGameOnce) {
  Record(3, {0.1, 0.2, 0.3, 0.4, 0.5});
  MemoryGame* g = MakeGame();
  RunUntil(8);
  g->StartQuestion();
  // All texts are out after 0.5 s but the 4 s question clip is still running, so this answer
  // interrupts the question.
  RunUntil(engine_.clock.NowSeconds() + 1);
  LogCapture log;
  g->OnObjectTouched(nullptr, 3, 0);
  RunUntil(engine_.clock.NowSeconds() + 6);
  EXPECT_EQ(g->_current_state, MemoryGameStates::FEEDBACK_CORRECT);
  EXPECT_EQ(terminations_, 1);
  EXPECT_EQ(log.Count("BAM! End game!"), 1);
  // Shows that the single ending comes from a guard in the game and not from the check happening
  // to fire once.
  EXPECT_GT(log.Count(std::string(49, '#')), 1) << "the check fired more than once, the end ran once";
}

TEST_F(QuizTest, EarlyAnswerGetsItsFeedbackClipAtOnceAndEnds) {
  Record(1, {0.0, 0.0, 0.0, 0.0, 0.0});
  MemoryGame* g = MakeGame();
  g->StartQuestion();
  RunUntil(0.5);  // all visible, clips for feedback not placed yet (they come 4 s on)
  EXPECT_FALSE(g->VideoPlayerCorrect->HasClip());
  g->OnObjectTouched(nullptr, 1, 0);
  // Enough for the 2 s clip to play and end, although the answer came long before the clip would
  // have been placed.
  RunUntil(6);
  EXPECT_EQ(terminations_, 1);
}

TEST_F(QuizTest, MissingFeedbackClipCountsAsEnded) {
  fs::remove(root_ / "WeekPacks/07/Memory/certo.mp4");
  Record(1, {0.0, 0.0, 0.0, 0.0, 0.0});
  MemoryGame* g = MakeGame();
  g->StartQuestion();
  RunUntil(0.5);
  g->OnObjectTouched(nullptr, 1, 0);
  // No clip exists whose end could be waited for, so the game must end by itself instead of
  // staying in the feedback.
  RunUntil(3);
  EXPECT_EQ(terminations_, 1);
}

TEST_F(QuizTest, MissingRecordFallsBackToBananasAndThreeDigitNames) {
  LogCapture log;
  MemoryGame* g = MakeGame();
  EXPECT_TRUE(log.Contains("CONFIGURATION FILE NOT FOUND!"));
  EXPECT_EQ(g->QuestionText->text, "BANANAS");
  EXPECT_EQ(g->setup->CorrectOptionNumber, 0);
  // Week numbers are padded to two digits, as in memory_07, and a third digit must be neither cut
  // off nor padded further.
  HomeGameManager::ActiveWeek() = 100;
  LogCapture log2;
  g->loadWeekData(100);
  EXPECT_TRUE(log2.Contains("Loading from Resources:WeekPacks/100/Memory/memory_100"));
}

TEST_F(QuizTest, SpaceKeyRecordsDisplayTimesInWholeMilliseconds) {
  // At 60 frames a second, 17 frames are 0.28333 s and give 0.283, while 61 frames are 1.01667 s
  // and give 1.016: the time is cut to milliseconds, not rounded, or it would be 1.017. A whole
  // second is written without decimals.
  struct Case {
    int frames;  // frames after the start when the key goes down
    double time;
    const char* saved;
  } cases[] = {{17, 0.283, "<DisplayTime>0.283</DisplayTime>"},
               {60, 1.0, "<DisplayTime>1</DisplayTime>"},
               {61, 1.016, "<DisplayTime>1.016</DisplayTime>"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.frames);
    // Display times far beyond the test, so that the question can only appear through the key.
    Record(1, {50, 50, 50, 50, 50});
    MemoryGame* g = MakeGame();
    Step();  // the clock's very first frame takes no time
    g->StartQuestion();
    // Runs one frame short of the count; the Step that delivers the key is the last of them, so
    // the key lands exactly on frame c.frames.
    for (int i = 1; i < c.frames; i++) Step();
    Input::Get().Push({InputEvent::Type::Key, {}, "space", {}});
    Step();
    EXPECT_EQ(g->setup->Question.DisplayTime, c.time);
    EXPECT_EQ(g->QuestionCanvas->alpha, 1) << "shown in the same frame";
    fs::path out = root_ / "saved.xml";
    g->setup->saveXml(out.string());
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(c.saved), std::string::npos) << text;
  }
}

TEST_F(QuizTest, QuickAnswersKeepTheClipsTheyStartedAndARightOneEndsTheGameOnce) {
  // Clips long enough to be still playing when the placing routine reaches their player
  // (loop players at 2 and 3 s, the right-answer one at 4 s, the wrong ones at 5 to 7 s).
  Clip("certo", 6.0);
  Clip("loop", 4.0);
  struct Case {
    const char* what;
    std::vector<std::pair<double, int>> answers;  // seconds after the scene opened, option
  } cases[] = {
      {"right at once", {{0.2, 1}}},
      {"right just before its clip would be placed", {{3.5, 1}}},
      {"right once every clip is in place", {{7.5, 1}}},
      {"wrong at once, the loop starts before its clip is placed, then right", {{0.2, 2}, {2.5, 1}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Record(1, {0.0, 0.0, 0.0, 0.0, 0.0});
    terminations_ = 0;
    // The clock runs on between cases, so every time below is measured from this opening.
    double t0 = engine_.clock.NowSeconds();
    MemoryGame* g = MakeGame();
    g->StartQuestion();
    LogCapture log;
    for (auto& [at, option] : c.answers) {
      RunUntil(t0 + at);
      // Reaching the time isn't enough: a touch is made only when it would be judged, so each case
      // tests the clips and not a refused touch.
      RunWhile([&] { return !Accepting(g); });
      g->OnObjectTouched(nullptr, option, 0);
      // The flag is set when the answer is judged, which is when the swap to the feedback player
      // begins.
      RunWhile([&] { return !g->_selected_option[static_cast<size_t>(option - 1)]; }, 1);
      RunUntil(engine_.clock.NowSeconds() + 0.4);  // the swap shows the feedback player
      VideoPlayer* shown = g->current_video_player.get();
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(shown->object().name(), option == 1 ? "Correct" : "Wrong 1");
      EXPECT_TRUE(shown->isPlaying());
      // After a wrong answer the loop has to come back and be playing, even if the routine hasn't
      // yet reached its player.
      if (option != 1) {
        RunWhile([&] { return g->_current_state != MemoryGameStates::AWAITING_ANSWER; });
        RunUntil(engine_.clock.NowSeconds() + 0.4);
        EXPECT_TRUE(g->current_video_player->isPlaying()) << g->current_video_player->object().name();
      }
    }
    // Past every placing time: the clip on screen was not taken away.
    RunUntil(std::max(engine_.clock.NowSeconds(), t0 + 7.2));
    // Depends on the case: a right answer at 0.2 s has its 6 s clip over before 7.2 s and the game
    // has ended, while one at 3.5 s is still in the middle of it and must still be on screen.
    if (terminations_ == 0) {
      ASSERT_NE(g->current_video_player.get(), nullptr);
      EXPECT_EQ(g->current_video_player->object().name(), "Correct");
      EXPECT_TRUE(g->current_video_player->isPlaying());
    }
    // Longer than the 6 s clip, so every case has ended by now and a second ending would show up
    // in the counts.
    RunUntil(engine_.clock.NowSeconds() + 8);
    EXPECT_EQ(terminations_, 1);
    EXPECT_EQ(log.Count("BAM! End game!"), 1);
  }
}

TEST_F(QuizTest, RecordWithFewerThanFourOptionsStopsTheLoadAndLeavesTheGameInert) {
  for (size_t n : {0u, 1u, 3u}) {
    SCOPED_TRACE(n);
    MemoryGameSetup s;
    // A display time of 0 would reveal the question at once, and option 1 would be right, so any
    // use of the short record would show.
    s.Question.DisplayTime = 0;
    s.Options.assign(n, MemoryGameElement{0.0, "opção"});
    s.CorrectOptionNumber = 1;
    s.saveXml((root_ / "WeekPacks/07/Memory/memory_07.xml").string());
    Resources::ClearCache();
    terminations_ = 0;
    LogCapture log;
    MemoryGame* g = MakeGame();
    EXPECT_TRUE(log.Contains("Memory record has only " + std::to_string(n) + " options"));
    EXPECT_FALSE(g->setup) << "the quiz keeps no record it cannot play";
    g->StartQuestion();
    RunUntil(engine_.clock.NowSeconds() + 2);
    EXPECT_EQ(g->_question_current_step, 0) << "nothing is revealed";
    for (int opt = 1; opt <= 4; opt++) {
      g->OnObjectTouched(nullptr, opt, 0);
      RunUntil(engine_.clock.NowSeconds() + 1);
    }
    RunUntil(engine_.clock.NowSeconds() + 8);
    // The question state is entered but never left: with no record there is no text to reveal and
    // no touch to judge.
    EXPECT_EQ(g->_current_state, MemoryGameStates::ASKING_QUESTION);
    EXPECT_EQ(terminations_, 0);
  }
}

// When the gate closes at the question's end and at the first loop change, from the start
// of a quiz nobody touches (the same frames every run on the virtual clock).
std::vector<double> QuizTest::GateCloses() {
  std::vector<double> closes;
  // Must be the same times as in the test that uses the result, or the measured moments wouldn't
  // apply to its games.
  Record(2, {0.1, 0.2, 0.3, 0.4, 0.5});
  double t0 = engine_.clock.NowSeconds();
  MemoryGame* g = MakeGame();
  g->StartQuestion();
  RunWhile([&] { return g->animation_ready; });  // the intro's gate
  // False because the intro's gate has just closed. A close is noted only when the gate was open
  // one frame earlier, so the frames in which it stays closed aren't counted again.
  bool was = false;
  // The limit ends the probe if the gate stops closing; the caller then finds fewer than two times
  // and stops.
  while (closes.size() < 2 && engine_.clock.NowSeconds() < t0 + 20) {
    Step();
    if (was && !g->animation_ready) closes.push_back(engine_.clock.NowSeconds() - t0);
    was = g->animation_ready;
  }
  return closes;
}

// Touches option opt in the given way (a second finger rests at away); returns the time of
// the frame the option was pressed in. A held press is still down.
double QuizTest::TouchOption(TouchKind kind, size_t opt, Vec3 away) {
  using T = InputEvent::Type;
  // The resting finger goes down in a frame of its own, so that the press on the option arrives as
  // an extra one while it is held.
  if (kind == kSecondFinger) {
    Push(T::PointerDown, away);
    Step();
  }
  switch (kind) {
    case kTap:
    case kHeld: Push(T::PointerDown, OptionAt(opt)); break;
    // Both events are queued before a single Step, so the option sees press and release in the
    // same frame.
    case kOneFrame:
      Push(T::PointerDown, OptionAt(opt));
      Push(T::PointerUp, OptionAt(opt));
      break;
    case kSecondFinger: Push(T::ExtraPress, OptionAt(opt)); break;
  }
  Step();
  // Read right after the frame with the press; the tap's release takes one more frame and isn't
  // part of the time.
  double touched = engine_.clock.NowSeconds();
  if (kind == kTap) {
    Push(T::PointerUp, OptionAt(opt));
    Step();
  }
  return touched;
}

// Once all four options are shown, every touch on an untried one is taken, whatever its kind
// and whenever it lands: one inside the clip-change transition waits for the gate to open.
TEST_F(QuizTest, EveryKindOfTouchOnAShownOptionIsTakenOnceWhateverMomentItLands) {
  using T = InputEvent::Type;
  const Vec3 away{960, 900, 0};  // on nothing: where a second finger rests
  const char* kind_names[] = {"tap (release next frame)", "press and release in one frame",
                              "press held 0.5 s", "press while another finger is down elsewhere"};
  // Probe: when the gate closes at the question's end and at the first loop change.
  const std::vector<double> closes = GateCloses();
  ASSERT_EQ(closes.size(), 2u);
  const double frame = 1.0 / 60;
  // Offsets from the loop change (the second close): before it, on it, through the 0.36 s
  // transition, and when it is long over.
  const double offsets[] = {-frame, 0, frame, 0.1, 0.2, 0.3, 0.35, 1.0};
  for (int k = kTap; k <= kSecondFinger; k++) {
    const auto kind = static_cast<TouchKind>(k);
    for (double off : offsets) {
      SCOPED_TRACE(std::string(kind_names[kind]) + " at " + std::to_string(off) + " s from the loop change");
      Record(2, {0.1, 0.2, 0.3, 0.4, 0.5});
      double t0 = engine_.clock.NowSeconds();
      MemoryGame* g = MakeGame();
      g->StartQuestion();
      // Stops one frame early because TouchOption takes a Step to deliver the press. With a second
      // finger it takes two, so that kind lands one frame after the offset.
      RunUntil(t0 + closes[1] + off - frame);
      ASSERT_EQ(g->_current_state, MemoryGameStates::AWAITING_ANSWER);
      LogCapture log;
      const size_t opt = 2;  // option 3, a wrong one: its feedback leads back to the loop
      double touched = TouchOption(kind, opt, away);
      // The limit is longer than the 0.36 s transition, so a touch that waits for the gate has
      // time to be taken; one still not taken by then is lost.
      RunWhile([&] { return !g->_selected_option[opt]; }, 0.5);
      EXPECT_TRUE(g->_selected_option[opt]) << "the touch was lost";
      EXPECT_LE(engine_.clock.NowSeconds() - touched, 0.36 + 2 * frame) << "taken when the gate opened";
      RunUntil(touched + 0.5);
      // The held press and the resting finger are lifted only now, during the feedback. The
      // release must not count as another answer, and the next round starts with no finger down.
      if (kind == kHeld || kind == kSecondFinger) Push(T::PointerUp, kind == kHeld ? OptionAt(opt) : away);
      EXPECT_EQ(g->_current_state, MemoryGameStates::FEEDBACK_WRONG);
      // Back to the loop after the feedback: every clip end on the way was handled once.
      int ends_before = log.Count("OnVideoEnded");
      RunWhile([&] { return g->_current_state != MemoryGameStates::AWAITING_ANSWER; }, 5);
      EXPECT_EQ(log.Count("OnVideoEnded"), ends_before + 1);
      EXPECT_EQ(log.Count("--------ProcessAnswer--------"), 1);
      EXPECT_EQ(g->_incorrect_answers, 1);
      // Option 3 was the one touched; no neighbour may have been marked along with it.
      EXPECT_FALSE(g->_selected_option[0] || g->_selected_option[1] || g->_selected_option[3]);
    }
  }
}

TEST_F(QuizTest, AnOptionNotShownYetWobblesAndNothingElseChanges) {
  Record(2, {0.1, 0.2, 0.3, 0.4, 3.0});
  MemoryGame* g = MakeGame();
  g->StartQuestion();
  RunUntil(engine_.clock.NowSeconds() + 1.0);  // options 1 to 3 shown, 4 not yet
  SceneObject* fourth = &g->OptionCanvas[3]->object();
  Push(InputEvent::Type::PointerDown, OptionAt(3));
  Step();
  Push(InputEvent::Type::PointerUp, OptionAt(3));
  Step();
  EXPECT_TRUE(TouchAnswer::Get().Wobbling(*fourth));
  // 0 means that no touch is waiting to be judged.
  EXPECT_EQ(g->KeptOption(), 0);
  // By now option 4 has appeared and the 4 s question clip has ended, so a touch that had been
  // kept would already have been judged.
  RunUntil(engine_.clock.NowSeconds() + 3.0);
  EXPECT_EQ(g->_current_state, MemoryGameStates::AWAITING_ANSWER);
  EXPECT_FALSE(g->_selected_option[3]) << "refused, not kept";
  EXPECT_FALSE(TouchAnswer::Get().Wobbling(*fourth));
}

TEST_F(QuizTest, ATouchDuringAnAnswersFeedbackIsStillIgnored) {
  Record(2, {0.1, 0.2, 0.3, 0.4, 0.5});
  MemoryGame* g = MakeGame();
  RunUntil(8);
  g->StartQuestion();
  RunWhile([&] { return !Accepting(g); });
  g->OnObjectTouched(nullptr, 3, 0);
  // The waits add up, giving touches at about 0, 0.02, 0.22 and 0.72 s after the answer, all
  // inside the 1.5 s feedback clip. The first wait steps no frame, so that touch arrives before
  // the answer has even been judged.
  for (double wait : {0.0, 1.0 / 60, 0.2, 0.5}) {  // the judging frame, the swap, the clip
    RunUntil(engine_.clock.NowSeconds() + wait);
    g->OnObjectTouched(nullptr, 4, 0);
    EXPECT_EQ(g->KeptOption(), 0) << wait;
    // Takes an index from 0, so 3 is the same option as touch ID 4 above.
    EXPECT_FALSE(g->OptionPressable(3)) << wait;
  }
  RunWhile([&] { return g->_current_state != MemoryGameStates::AWAITING_ANSWER; }, 5);
  RunUntil(engine_.clock.NowSeconds() + 0.5);
  EXPECT_FALSE(g->_selected_option[3]) << "nothing kept from the feedback";
  EXPECT_EQ(g->_incorrect_answers, 1);
}

}  // namespace
}  // namespace brivo
