/*
 * Declares a screen component that plugs into the base game's start, initialise and touch steps.
 * Describe exposes by name the text and widget references a scene can fill in; the sounds, star
 * sprites, audio source and setup record stay outside it, so code has to obtain them.
 */
#pragma once
// The game selection: the week's title, host, maze background and stars; a touched game
// starts; a congratulation after the week's last game.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "core/sprite_game.h"
#include "engine/audio.h"
#include "engine/widgets.h"
#include "screens/game_selection_setup.h"

namespace brivo {

class GameSelectionScript : public ComponentOf<GameSelectionScript, SpriteGame> {
 public:
  static constexpr const char* kTypeName = "GameSelectionScript";
  template <class B>
  static void Describe(B& b) {
    b.Field("CONGRATULATIONS_3_GAMES_COMPLETED", &GameSelectionScript::CONGRATULATIONS_3_GAMES_COMPLETED)
        .Field("GameStars", &GameSelectionScript::GameStars)
        .Field("HostImage", &GameSelectionScript::HostImage)
        .Field("MazeBackgroundImage", &GameSelectionScript::MazeBackgroundImage)
        .Field("EpisodeTitle", &GameSelectionScript::EpisodeTitle)
        .Field("EpisodeText", &GameSelectionScript::EpisodeText);
  }
  std::string CONGRATULATIONS_3_GAMES_COMPLETED = "PARABÉNS! COMPLETASTE OS 3 JOGOS.";
  std::array<Ref<Image>, 3> GameStars;
  Ref<Image> HostImage;
  Ref<Image> MazeBackgroundImage;
  Ref<Text> EpisodeTitle;
  Ref<Text> EpisodeText;
  std::shared_ptr<AudioClip> sound_select_game, sound_congratulations;
  // Not owned, and null until assigned, so test it before playing a sound.
  AudioSource* audio_source = nullptr;
  std::shared_ptr<Sprite> yellow_star, blue_star;
  // Empty until a record is stored; check it before reading Title or Actor.
  std::optional<GameSelectionSetup> setup;

  using SpriteGame::Initialize;
  using SpriteGame::StartGame;
  // An override hides the base's other overloads of its name; the using lines above keep those
  // callable.
  void StartGame() override;
  void Initialize(const std::string& state) override;
  void OnObjectTouched(SceneObject* target, int option_id, int group_id) override;
  std::vector<SceneObject*> IdleCueTargets() const override;
};

}  // namespace brivo
