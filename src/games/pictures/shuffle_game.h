/*
 * Declares the picture game's scene links, its round state and the calls that drive it. One slot
 * index, 0 to 11, runs through the backgrounds, images, result marks, options_selected and the
 * record's Options, so these must stay in the same order. Touches and replays need both
 * game_active and intro_terminated, while WinPoints answers only after game_active has gone off
 * again.
 */
#pragma once
// The picture game: twelve pictures of the week in fixed slots; the child finds the four
// that answer the objective.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "core/sprite_game.h"
#include "games/pictures/shuffle_game_setup.h"
#include "engine/audio.h"
#include "engine/widgets.h"

namespace brivo {

class ShuffleGame : public ComponentOf<ShuffleGame, SpriteGame> {
 public:
  static constexpr const char* kTypeName = "ShuffleGame";
  // Binds names to the widgets, the colours and the save operation. State of the running round,
  // such as setup and the score, is left out.
  template <class B>
  static void Describe(B& b) {
    b.Field("Configuration", &ShuffleGame::Configuration)
        .Field("TextWeekNumber", &ShuffleGame::TextWeekNumber)
        .Field("ObjectiveText", &ShuffleGame::ObjectiveText)
        .Field("OptionBackground", &ShuffleGame::OptionBackground)
        .Field("OptionImage", &ShuffleGame::OptionImage)
        .Field("OptionResult", &ShuffleGame::OptionResult)
        .Field("ScoreCounter", &ShuffleGame::ScoreCounter)
        .Field("RingColorNormal", &ShuffleGame::RingColorNormal)
        .Field("RingColorCorrect", &ShuffleGame::RingColorCorrect)
        .Field("RingColorWrong", &ShuffleGame::RingColorWrong)
        .Op("ClickSaveWeekData", &ShuffleGame::ClickSaveWeekData);
  }

  // ShuffleGameSetup gives its Options a default size of 12 on its own, so the two numbers must
  // change together.
  static constexpr int TOTAL_OPTIONS = 12;
  // Right picks needed to win. A record with only three right options can never be finished; with
  // five, any four of them end the round.
  static constexpr int CORRECT_OPTIONS = 4;

  Ref<SceneObject> Configuration;
  Ref<TextInput> TextWeekNumber;
  Ref<Text> ObjectiveText;
  std::array<Ref<Image>, TOTAL_OPTIONS> OptionBackground;
  std::array<Ref<Image>, TOTAL_OPTIONS> OptionImage;
  std::array<Ref<Image>, TOTAL_OPTIONS> OptionResult;
  std::array<Ref<Image>, CORRECT_OPTIONS> ScoreCounter;
  Color RingColorNormal{1, 1, 1, 1};
  Color RingColorCorrect{0.2f, 0.8f, 0.3f, 1};
  Color RingColorWrong{0.9f, 0.25f, 0.2f, 1};

  std::shared_ptr<AudioClip> sound_correct, sound_error, sound_victory, sound_description,
      sound_congratulations;
  // Not owned: a component of this same object, null until StartGame looks it up.
  AudioSource* audio_source = nullptr;
  std::shared_ptr<Sprite> correct_answer, wrong_answer;
  // Slots already touched, right or wrong; they ignore further touches and get no idle cue.
  std::array<bool, TOTAL_OPTIONS> options_selected{};
  int32_t _current_score = 0;
  std::optional<ShuffleGameSetup> setup;
  // Goes true once PlayDescription's opening wait is over.
  bool intro_terminated = false;

  using SpriteGame::Initialize;
  using SpriteGame::StartGame;
  void StartGame() override;
  void OnAuthorModeEnded() override;
  void Start() override;
  void OnObjectTouched(SceneObject* target, int option_id, int group_id) override;
  void loadWeekData(int week);
  void UpdateScore();
  void ClickSaveWeekData();
  Routine PlayDescription();
  Routine EndGame();
  bool CanReplayInstruction() const override;
  void ReplayInstruction() override;
  std::vector<Vec3> WinPoints() const override;
  std::vector<SceneObject*> IdleCueTargets() const override;
  std::vector<std::string> MissingFields() const override;
};

class Registry;
void RegisterPictureComponents(Registry& r);

}  // namespace brivo
