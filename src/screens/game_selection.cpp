/*
 * Runs the screen where a child picks one of the week's games. StartGame loads sounds and stars,
 * marks finished games and fills in title, host and background from the week's record. Initialize
 * then plays the sound for the given state, a touch starts the chosen game, and the idle cue reads
 * the star sprites to decide where to point.
 */
#include "screens/game_selection.h"

#include <stdexcept>

#include "core/home_game_manager.h"
#include "engine/engine_context.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace brivo {

void GameSelectionScript::StartGame() {
  Log::Info("Week:", HomeGameManager::ActiveWeek());
  try {
    audio_source = object().GetComponent<AudioSource>();
    // Without its own audio source the screen is only silent: every use checks for it.
    sound_select_game = Resources::LoadAudio("GameSelection/select_game");
    sound_congratulations = Resources::LoadAudio("GameSelection/congratulations");
    yellow_star = Resources::LoadSprite("Common/StarYellow");
    blue_star = Resources::LoadSprite("Common/StarBlue");

    // A week outside the tables has emission 0: every star stays blue.
    int e = HomeGameManager::EmissionOf(HomeGameManager::ActiveWeek());
    HomeGameManager* m = HomeGameManager::instance();
    // Games are numbered from 1 and GameStars from 0, hence g - 1. Without a manager no game
    // counts as done.
    for (int g = 1; g <= HomeGameManager::PROGRAM_GAMES_PER_WEEK; g++) {
      Log::Info("emission_week:", e);
      bool done = m && IsGameCompleted(m->CompletedGames, e, g);
      if (auto& star = GameStars[static_cast<size_t>(g - 1)]) star->sprite = done ? yellow_star : blue_star;
    }

    std::string nn = PadWeek(HomeGameManager::ActiveWeek());
    setup = GameSelectionSetup::loadXml("WeekPacks/" + nn, "week_" + nn);
    // Leaves for the catch below, which only logs. The stars are set by then and stay; title, host
    // and background keep what they had.
    if (!setup) throw std::runtime_error("Week record not found: week_" + nn);
    Log::Info("Title:", setup->Title);
    Log::Info("Actor:", setup->Actor);
    if (HostImage) HostImage->sprite = Resources::LoadSprite("GameSelection/" + setup->Actor);
    if (MazeBackgroundImage) MazeBackgroundImage->sprite = GetBundleSprite("Path", "background");
    if (EpisodeTitle) EpisodeTitle->text = setup->Title;
  } catch (const std::exception& e) {
    Log::Info(e.what());
  }
}

// Sounds come from StartGame, so that has to run first. A state other than these two changes
// nothing.
void GameSelectionScript::Initialize(const std::string& state) {
  if (state == "intro") {
    if (audio_source) {
      audio_source->clip = sound_select_game;
      audio_source->Play();
    }
  } else if (state == "congratulations") {
    if (audio_source) {
      audio_source->clip = sound_congratulations;
      audio_source->Play();
    }
    if (EpisodeText) EpisodeText->text = CONGRATULATIONS_3_GAMES_COMPLETED;
  }
}

void GameSelectionScript::OnObjectTouched(SceneObject*, int option_id, int group_id) {
  Log::Info("OnObjectTouched: ID:", option_id, "  GROUP:", group_id);
  // Only the option id selects the game; the group is just logged.
  SpriteGame::StartGame(HomeGameManager::ActiveWeek(), option_id);
}

std::vector<SceneObject*> GameSelectionScript::IdleCueTargets() const {
  // The first game without its star; every game once all three have one.
  std::vector<SceneObject*> all;
  for (size_t i = 0; i < GameStars.size(); i++) {
    SceneObject* game = engine().scenes.Find("Canvas/Game" + std::to_string(i + 1));
    if (!game) continue;
    // Relies on StartGame having assigned this same blue_star. The null check matters: if the art
    // did not load, both sides would be null and a finished game would look open. With yellow,
    // blue, blue, only Game2 is returned.
    if (GameStars[i] && GameStars[i]->sprite && GameStars[i]->sprite == blue_star) return {game};
    all.push_back(game);
  }
  return all;
}

}  // namespace brivo
