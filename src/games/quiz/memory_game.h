#pragma once
// The video quiz: a question clip with texts appearing at their times, four options, a
// feedback clip per answer and a waiting loop; a right answer ends the game.
#include <array>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "core/sprite_game.h"
#include "games/quiz/memory_game_setup.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/clock.h"
#include "engine/video_player.h"
#include "engine/widgets.h"

namespace brivo {

enum class MemoryGameStates : uint32_t {
  GAME_INTRO = 0,
  ASKING_QUESTION = 1,
  AWAITING_ANSWER = 2,
  FEEDBACK_CORRECT = 3,
  FEEDBACK_WRONG = 4,
};

class MemoryGame : public ComponentOf<MemoryGame, SpriteGame> {
 public:
  static constexpr const char* kTypeName = "MemoryGame";
  template <class B>
  static void Describe(B& b) {
    b.Field("Configuration", &MemoryGame::Configuration)
        .Field("TextWeekNumber", &MemoryGame::TextWeekNumber)
        .Field("IntroGroup", &MemoryGame::IntroGroup)
        .Field("QuestionText", &MemoryGame::QuestionText)
        .Field("QuestionCanvas", &MemoryGame::QuestionCanvas)
        .Field("OptionText", &MemoryGame::OptionText)
        .Field("OptionCanvas", &MemoryGame::OptionCanvas)
        .Field("OptionImage", &MemoryGame::OptionImage)
        .Field("VideoPlayerQuestion", &MemoryGame::VideoPlayerQuestion)
        .Field("VideoPlayerLoop", &MemoryGame::VideoPlayerLoop)
        .Field("VideoPlayerCorrect", &MemoryGame::VideoPlayerCorrect)
        .Field("VideoPlayerWrong", &MemoryGame::VideoPlayerWrong)
        .Field("ScreenAnimator", &MemoryGame::ScreenAnimator)
        .Op("StartQuestion", &MemoryGame::StartQuestion)
        .Op("ClickLoadWeekData", &MemoryGame::ClickLoadWeekData)
        .Op("ClickSaveWeekData", &MemoryGame::ClickSaveWeekData);
  }

  static constexpr int32_t TOTAL_OPTIONS = 4;
  static constexpr float ANIMATION_OVERLAP_TIME = 0.3f;

  // Widgets (scene).
  Ref<SceneObject> Configuration;
  Ref<TextInput> TextWeekNumber;
  Ref<SceneObject> IntroGroup;
  Ref<Text> QuestionText;
  Ref<CanvasGroup> QuestionCanvas;
  std::array<Ref<Text>, TOTAL_OPTIONS> OptionText;
  std::array<Ref<CanvasGroup>, TOTAL_OPTIONS> OptionCanvas;
  std::array<Ref<Image>, TOTAL_OPTIONS> OptionImage;
  // Players (scene).
  Ref<VideoPlayer> VideoPlayerQuestion;
  std::array<Ref<VideoPlayer>, 2> VideoPlayerLoop;
  Ref<VideoPlayer> VideoPlayerCorrect;
  std::array<Ref<VideoPlayer>, TOTAL_OPTIONS - 1> VideoPlayerWrong;
  Ref<Animator> ScreenAnimator;

  // State.
  MemoryGameStates _current_state = MemoryGameStates::GAME_INTRO;
  std::shared_ptr<Sprite> correct_answer_background, wrong_answer_background;
  AudioSource* audio_source = nullptr;
  int32_t _question_current_step = 0;
  std::array<bool, TOTAL_OPTIONS> _selected_option{};
  int32_t _incorrect_answers = 0;
  std::optional<MemoryGameSetup> setup;
  Stopwatch timer;
  bool game_won = false;
  int32_t loop_count = 0;
  bool animation_ready = true;
  Ref<VideoPlayer> current_video_player;

  using SpriteGame::Initialize;
  using SpriteGame::StartGame;
  void StartGame() override;
  void OnAuthorModeEnded() override;
  void OnObjectTouched(SceneObject* target, int option_id, int group_id) override;
  void Start() override;
  void Update() override;

  void loadWeekData(int32_t week);
  void StartQuestion();
  Routine ProcessAnswer(int option_id);
  void OnVideoEnded(VideoPlayer* player);
  Routine EndGame();
  void ClickLoadWeekData();
  void ClickSaveWeekData();
  // The speaker button: the question again, clip from its start, while an answer is awaited.
  bool CanReplayInstruction() const override;
  void ReplayInstruction() override;
  std::vector<Vec3> WinPoints() const override;
  std::vector<SceneObject*> IdleCueTargets() const override;
  std::vector<std::string> MissingFields() const override;
  // Whether a touch on option i (0-based) would be taken now, or kept through a clip
  // change and taken when it ends.
  bool OptionPressable(size_t i) const;
  int32_t KeptOption() const { return kept_option_; }

  // Video playback.
  void InitializeVideoPlayer(VideoPlayer* player, const std::string& video, bool prepare = false);
  Routine InitializeVideos();
  void StartVideoPlayer(VideoPlayer* player);
  Routine SwapVideoPlayers(Ref<VideoPlayer> new_player);
  Routine EnableAnimation();
  void IntroStillStep();
  void EndOfClipCheck();

  bool end_started() const { return end_started_; }

 private:
  void RevealStep();
  std::string ClipNameOf(const VideoPlayer* p) const;
  // Gives a player its clip unless it already got one for this week or is playing.
  void PlaceClipOnce(VideoPlayer* player);
  std::set<const VideoPlayer*> placed_;  // players given their clip since the week was loaded
  void SetAnimationFlag(bool on);
  // A touch on an offered option that came while a clip change closed the gate: taken as
  // soon as the gate opens again, so the child's answer is never lost to a loop change.
  void TakeKeptTouch();
  bool end_started_ = false;
  int32_t kept_option_ = 0;  // 1-based; 0 while none is kept
  bool answering_ = false;   // from an answer until the loop takes over again
};

class Registry;
void RegisterQuizComponents(Registry& r);

}  // namespace brivo
