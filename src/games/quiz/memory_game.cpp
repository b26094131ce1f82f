/*
 * Runs a quiz led by video clips: intro, question, timed reveal of the answers, then feedback
 * until the right one is picked. loadWeekData resets everything to the intro, and StartQuestion
 * starts the clock that RevealStep reads. A touch goes through OnObjectTouched to ProcessAnswer,
 * which judges it and starts a feedback clip; OnVideoEnded then chooses between a waiting loop and
 * EndGame. _current_state decides what a clip's end means, and animation_ready holds answers back
 * while clips change.
 */
#include "games/quiz/memory_game.h"

#include <stdexcept>

#include "core/home_game_manager.h"
#include "core/setup_record.h"
#include "games/quiz/answer_look.h"
#include "engine/engine_context.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/resources.h"
#include "engine/text.h"
#include "engine/touch_answer.h"

namespace brivo {

void RegisterQuizComponents(Registry& r) {
  r.Register<MemoryGame>("SpriteGame");
  r.Register<QuizAnswerLook>("");
}

// The question and its answers are shown in these: without them no week can load.
std::vector<std::string> MemoryGame::MissingFields() const {
  // Keep this list in step with the widget checks in loadWeekData, which throws when one of these
  // is absent.
  std::vector<std::string> missing;
  if (!QuestionText) missing.push_back("QuestionText");
  if (!QuestionCanvas) missing.push_back("QuestionCanvas");
  for (size_t i = 0; i < OptionText.size(); i++)
    if (!OptionText[i]) missing.push_back("OptionText[" + std::to_string(i) + "]");
  for (size_t i = 0; i < OptionCanvas.size(); i++)
    if (!OptionCanvas[i]) missing.push_back("OptionCanvas[" + std::to_string(i) + "]");
  return missing;
}

void MemoryGame::StartGame() {
  Log::Info("Go go Memory Game");
  if (Configuration) Configuration->SetActive(HomeGameManager::EDITING_MODE());
  try {
    audio_source = object().GetComponent<AudioSource>();
    // Without its own audio source the screen is only silent: every use checks for it.
    correct_answer_background = Resources::LoadSprite("Memory/question_background_green");
    wrong_answer_background = Resources::LoadSprite("Memory/question_background_red");
    loadWeekData(HomeGameManager::ActiveWeek());
  } catch (const std::exception& e) {
    Log::Info(e.what());
  }
}

// Clears the old week, checks the new one, and only then commits it. A throw on the way leaves
// setup empty and game_active false, so RevealStep and OnObjectTouched return early. The active
// week has already changed by then.
void MemoryGame::loadWeekData(int32_t week) {
  HomeGameManager::ActiveWeek() = week;
  std::string nn = PadWeek(week);
  // Until the new record is known good the quiz holds none: the reveal and the answers
  // read four options from it.
  setup.reset();
  game_active = false;
  std::optional<MemoryGameSetup> loaded = MemoryGameSetup::loadXml("WeekPacks/" + nn + "/Memory", "memory_" + nn);
  if (!loaded) {
    Log::Info("CONFIGURATION FILE NOT FOUND!");
    // A missing record is not fatal here: a default one takes its place and goes through the same
    // option count check.
    loaded = MemoryGameSetup{};
  }
  if (loaded->Options.size() < static_cast<size_t>(TOTAL_OPTIONS))
    throw std::runtime_error("Memory record has only " + std::to_string(loaded->Options.size()) + " options");
  if (TextWeekNumber) TextWeekNumber->text = nn;
  // Wipes what an earlier clip left in the texture, so that it does not show before the new clip
  // draws.
  if (VideoPlayerQuestion && VideoPlayerQuestion->targetTexture) VideoPlayerQuestion->targetTexture->Clear();
  if (IntroGroup) IntroGroup->SetActive(true);
  if (!QuestionText || !QuestionCanvas) throw std::runtime_error("MemoryGame: question text widgets are not set");
  for (size_t i = 0; i < static_cast<size_t>(TOTAL_OPTIONS); i++)
    if (!OptionText[i] || !OptionCanvas[i]) throw std::runtime_error("MemoryGame: option widgets are not set");
  // Moved in only after the checks above, so a setup that is present has at least four options and
  // its widgets exist.
  setup = std::move(loaded);
  QuestionText->text = ToUpperText(setup->Question.Text);
  QuestionCanvas->alpha = 0;
  for (size_t i = 0; i < static_cast<size_t>(TOTAL_OPTIONS); i++) {
    OptionText[i]->text = ToUpperText(setup->Options[i].Text);
    OptionCanvas[i]->alpha = 0;
    _selected_option[i] = false;
  }
  // Counts what has been revealed: 0 means the question is next, 1 to 4 the option of that number,
  // and 5 that all is shown.
  _question_current_step = 0;
  _current_state = MemoryGameStates::GAME_INTRO;
  // A touch kept from the previous week must not be judged against this one.
  kept_option_ = 0;
  answering_ = false;
  game_active = true;
  placed_.clear();  // a week loaded again brings its own clips
  InitializeVideoPlayer(VideoPlayerQuestion.get(), "pergunta");
  StartVideoPlayer(VideoPlayerQuestion.get());
  StartRoutine(InitializeVideos(), "MemoryGame.InitializeVideos");
}

void MemoryGame::Start() {
  SpriteGame::Start();
  StartVideoPlayer(VideoPlayerQuestion.get());
  StartRoutine(EnableAnimation(), "MemoryGame.EnableAnimation");
  if (HomeGameManager::instance()) HomeGameManager::instance()->StopMusic();
}

void MemoryGame::StartQuestion() {
  if (IntroGroup) IntroGroup->SetActive(false);
  _current_state = MemoryGameStates::ASKING_QUESTION;
  if (audio_source) audio_source->Stop();
  StartVideoPlayer(VideoPlayerQuestion.get());
  StartRoutine(EnableAnimation(), "MemoryGame.EnableAnimation");
  std::string line(50, '%');
  Log::Info(line);
  Log::Info("%%%%%%%%%%%%%%%% TIMER RESET %%%%%%%%%%%%%%%%%%%%%");
  Log::Info(line);
  // Every DisplayTime is in seconds from this moment, just after the question clip was started.
  timer.Restart();
}

void MemoryGame::Update() {
  IntroStillStep();
  // Before the end-of-clip check: an answer kept through the last change goes first.
  TakeKeptTouch();
  EndOfClipCheck();
  RevealStep();
}

// Reveals at most one item per call, strictly in order. With times 2, 5 and 4 for the question and
// the first two options, option 1 appears at 5 seconds and option 2 on the next call, although its
// own time has passed.
void MemoryGame::RevealStep() {
  if (game_won || _question_current_step >= TOTAL_OPTIONS + 1 || !setup) return;
  int s = _question_current_step;
  // Whole milliseconds, as the stopwatch counts: a time taken with the space key is saved
  // as "0.283", not with the clock's nanoseconds.
  double t = static_cast<double>(timer.ElapsedMilliseconds()) / 1000.0;
  MemoryGameElement& next = s == 0 ? setup->Question : setup->Options[static_cast<size_t>(s - 1)];
  // Sets the next item's time to now, so the test below passes at once and the item appears in the
  // same call. The change lives in setup until ClickSaveWeekData writes it out.
  if (engine().input.GetKeyDown("space")) {
    next.DisplayTime = t;
    if (s == 0)
      Log::Info("setup.Question.DisplayTime = ", t);
    else
      Log::Info("setup.Options[_question_current_step-1].DisplayTime = ", t);
  }
  if (t >= next.DisplayTime) {
    if (s == 0) {
      Log::Info("Show question.");
      QuestionCanvas->alpha = 1;
    } else {
      Log::Info("Show option ", s);
      OptionCanvas[static_cast<size_t>(s - 1)]->alpha = 1;
    }
    _question_current_step = s + 1;
  }
}

// Judges nothing itself: it refuses, keeps or passes on the touch. An option already tried, or a
// quiz not yet ready for answers, gets the "not yet" reply.
void MemoryGame::OnObjectTouched(SceneObject* target, int option_id, int group_id) {
  Log::Info("OnObjectTouched: ID:", option_id, "  GROUP:", group_id);
  if (!game_active) return;
  if (option_id < 1 || option_id > TOTAL_OPTIONS) return;
  // Refused, but never silently: the option wobbles and says "not yet".
  auto not_yet = [target] {
    if (target) TouchAnswer::Get().NotYet(target);
  };
  if (_selected_option[static_cast<size_t>(option_id - 1)]) return not_yet();
  // Once all five items are visible the child may answer without waiting for the question clip to
  // end.
  bool all_visible = _question_current_step >= TOTAL_OPTIONS + 1;
  if (_current_state != MemoryGameStates::AWAITING_ANSWER &&
      !(_current_state == MemoryGameStates::ASKING_QUESTION && all_visible))
    return not_yet();
  if (!animation_ready) {
    // A clip change, not an answer's feedback: the first such touch waits for the gate.
    if (answering_) return not_yet();
    // The first touch wins: if option 2 and then option 3 are touched during one change, 2 is kept
    // and 3 is dropped.
    if (kept_option_ == 0) {
      kept_option_ = option_id;
      Log::Info("Touch kept until the clip change ends: ", option_id);
    }
    return;
  }
  StartRoutine(ProcessAnswer(option_id), "MemoryGame.ProcessAnswer");
}

void MemoryGame::TakeKeptTouch() {
  if (kept_option_ == 0 || !animation_ready) return;
  int option = kept_option_;
  // Emptied before the check, so an option that can no longer be pressed is dropped instead of
  // being tried again on each Update.
  kept_option_ = 0;
  if (OptionPressable(static_cast<size_t>(option - 1))) StartRoutine(ProcessAnswer(option), "MemoryGame.ProcessAnswer");
}

Routine MemoryGame::ProcessAnswer(int option_id) {
  Log::Info("--------ProcessAnswer--------");
  SetAnimationFlag(true);
  // The gate closes before the wait below. With answering_ set, touches during that frame and the
  // feedback are refused, not kept for later.
  animation_ready = false;
  answering_ = true;
  kept_option_ = 0;
  co_await NextFrame();
  size_t i = static_cast<size_t>(option_id - 1);
  _selected_option[i] = true;
  VideoPlayer* feedback;
  if (setup && option_id == setup->CorrectOptionNumber) {
    feedback = VideoPlayerCorrect.get();
    _current_state = MemoryGameStates::FEEDBACK_CORRECT;
    if (OptionImage[i]) OptionImage[i]->sprite = correct_answer_background;
    // game_won stops RevealStep, and clearing game_active stops further touches.
    game_won = true;
    game_active = false;
  } else {
    // Wrong answers take the three clips in turn: counts 0, 1 and 2 use clips 0, 1 and 2, and
    // count 3 starts again at 0.
    feedback = VideoPlayerWrong[static_cast<size_t>(_incorrect_answers % (TOTAL_OPTIONS - 1))].get();
    _current_state = MemoryGameStates::FEEDBACK_WRONG;
    _incorrect_answers++;
    if (OptionImage[i]) OptionImage[i]->sprite = wrong_answer_background;
  }
  // An answer given before the feedback clips were placed gets its clip now; one that
  // cannot be found counts as ended, so the child is never left without a way on.
  PlaceClipOnce(feedback);
  if (!feedback || !feedback->HasClip()) {
    Log::Warn("Feedback clip missing: the answer moves on at once");
    // Does the step that the clip's end would have brought. It starts EnableAnimation itself, so
    // the routine leaves here; a null player is fine, as the argument is not used.
    OnVideoEnded(feedback);
    co_return;
  }
  StartVideoPlayer(feedback);
  StartRoutine(EnableAnimation(), "MemoryGame.EnableAnimation");
}

// The next step depends on _current_state alone, not on which player ended.
void MemoryGame::OnVideoEnded(VideoPlayer*) {
  Log::Info("OnVideoEnded");
  switch (_current_state) {
    case MemoryGameStates::ASKING_QUESTION:
    case MemoryGameStates::AWAITING_ANSWER:
    case MemoryGameStates::FEEDBACK_WRONG:
      // Two loop clips alternate while the quiz waits: loop_count 0, 1, 2 gives clips 0, 1, 0.
      PlaceClipOnce(VideoPlayerLoop[static_cast<size_t>(loop_count % 2)].get());
      StartVideoPlayer(VideoPlayerLoop[static_cast<size_t>(loop_count % 2)].get());
      loop_count++;
      _current_state = MemoryGameStates::AWAITING_ANSWER;
      // From here a touch that meets a closed gate is kept, no longer refused as one made during
      // feedback.
      answering_ = false;
      break;
    case MemoryGameStates::FEEDBACK_CORRECT:
      // The check fires on every frame of the correct clip's last moment: end once.
      if (!end_started_) {
        end_started_ = true;
        StartRoutine(EndGame(), "MemoryGame.EndGame");
      }
      break;
    // The intro's end moves nothing on; leaving it is StartQuestion's work.
    case MemoryGameStates::GAME_INTRO: break;
  }
  StartRoutine(EnableAnimation(), "MemoryGame.EnableAnimation");
}

Routine MemoryGame::EndGame() {
  Log::Info("BAM! End game!");
  co_await WaitSeconds(1.0);
  TerminateGame(true);
}

// Loads the week typed in the panel. On failure the quiz stays empty and inactive, and only the
// log tells why.
void MemoryGame::ClickLoadWeekData() {
  int week = WeekFieldNumber(TextWeekNumber.get());
  try {
    loadWeekData(week);
  } catch (const std::exception& e) {
    Log::Info(e.what());
  }
}

void MemoryGame::OnAuthorModeEnded() {
  if (Configuration) Configuration->SetActive(false);
}

void MemoryGame::ClickSaveWeekData() {
  // After a failed load there is no setup, so nothing is written over the week's record.
  if (setup) SaveSetupRecord(*setup, "memory_", WeekFieldNumber(TextWeekNumber.get()));
}

}  // namespace brivo
