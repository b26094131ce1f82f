// The screen flow: the manager finds each loaded scene's screen, subscribes to its
// requests, hands it the state string, and turns game ends into progress and scenes.
#include <string>
#include <utility>
#include <vector>

#include "core/home_game_manager.h"
#include "engine/engine_context.h"
#include "engine/engine_events.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace brivo {
namespace {

struct ScreenEntry {
  const char* prefix;
  const char* object;
};
// Tested in order; the screen is the SpriteGame on that object.
constexpr ScreenEntry kScreens[] = {
    {"Memory", "MemoryGameScript"},       {"Path", "PathGameScript"},
    {"Shuffle", "ShuffleGameScript"},     {"HomeScreen", "HomeScreenScript"},
    {"ProgramScreen", "HomeScreenScript"}, {"WeekSelection", "WeekSelectionScript"},
    {"GameSelection", "GameSelectionScript"},
    {"ParentCorner", "ParentCornerScript"}, {"Goodnight", "GoodnightScript"},
};

}  // namespace

const char* HomeGameManager::ScreenObjectOf(const std::string& scene) {
  for (auto& e : kScreens)
    if (scene.rfind(e.prefix, 0) == 0) return e.object;
  return nullptr;
}

void HomeGameManager::OnSceneLoaded(Scene& scene) {
  Log::Info("Finished loading scene:", scene.name());
  active_game = nullptr;
  const char* object = ScreenObjectOf(scene.name());
  if (!object) {
    // No screen of ours drives this scene (the sticker album is not part of this app).
    Log::Info("No screen for scene: ", scene.name());
    return;
  }
  SceneObject* holder = engine().scenes.Find(object);
  SpriteGame* screen = holder ? holder->GetComponent<SpriteGame>() : nullptr;
  // A screen scene that nothing drives, or a game without the objects it draws on, is a
  // blank screen for the child: the developer hears of it (strict builds stop here).
  if (!screen) {
    Log::ConfigError("Screen not found in scene ", scene.name(), ": ", object);
    return;
  }
  if (std::vector<std::string> missing = screen->MissingFields(); !missing.empty()) {
    std::string names;
    for (const std::string& n : missing) names += (names.empty() ? "" : ", ") + n;
    Log::ConfigError("Screen ", object, " of scene ", scene.name(), " has no ", names);
  }
  active_game = screen;
  Log::Info("active_game:", screen->ToString());
  StartMusic();

  screen->OnGameTerminated.Add([this](bool c) { Active_game_OnGameTerminated(c); });
  screen->OnGameSelected.Add([this](int w, int g) { Active_game_OnGameSelected(w, g); });
  screen->OnLoadHomeScreen.Add([this] { Active_game_OnLoadHomeScreen(); });
  screen->OnLoadProgramScreen.Add([this] { Active_game_OnLoadProgramScreen(); });
  screen->OnLoadWeekSelection.Add([this](bool b) { Active_game_OnLoadWeekSelection(b); });
  screen->OnLoadGameSelection.Add([this](bool b) { Active_game_OnLoadGameSelection(b); });
  screen->OnChangeSoundSettings.Add([this](bool s) { Active_game_OnChangeSoundSettings(s); });

  Ref<SpriteGame> keep(screen);
  scene.SetState(scene_options);
  screen->Initialize(sound_on);
  if (keep) keep->StartGame();
  if (keep) keep->Initialize(scene_options);
}

void HomeGameManager::Active_game_OnLoadHomeScreen() { LoadSceneWith("HomeScreen", "no_popup"); }

void HomeGameManager::Active_game_OnLoadProgramScreen() { LoadSceneWith("ProgramScreen", "no_popup"); }

void HomeGameManager::Active_game_OnLoadWeekSelection(bool back) {
  LoadSceneWith("WeekSelection", back ? "no_sound" : "sound");
}

void HomeGameManager::Active_game_OnLoadGameSelection(bool back) {
  LoadSceneWith("GameSelection", back ? "no_sound" : "intro");
}

void HomeGameManager::Active_game_OnGameSelected(int week, int game) {
  Log::Info("Starting game. week:", week, "  game:", game);
  ActiveWeek() = week;
  ActiveGameNumber = game;
  static constexpr const char* kGameScenes[] = {"Memory", "Path", "Shuffle"};
  if (game >= 1 && game <= 3) {
    // No new game once play time is up; one already under way finishes.
    if (PlayTimeUp()) return LoadSceneWith(GOODNIGHT_SCENE, "");
    engine().scenes.LoadScene(kGameScenes[game - 1]);
  }
}

void HomeGameManager::Active_game_OnGameTerminated(bool complete) {
  Log::Info("Terminating game. week:", ActiveWeek(), "  game:", ActiveGameNumber, "  complete:", complete);
  RaiseEvent<GameEndedEvent>(ActiveWeek(), ActiveGameNumber, complete);
  if (!complete) {
    LoadSceneWith("GameSelection", "no_sound");
    return;
  }
  int e = EmissionOf(ActiveWeek());
  if (ActiveWeek() < 0 || ActiveWeek() > PROGRAM_TOTAL_WEEKS || e < 1 || e > PROGRAM_TOTAL_WEEKS) return;
  // The progress record is completed to full size at load, so these indexes hold.
  if (ActiveGameNumber < 1 || ActiveGameNumber > PROGRAM_GAMES_PER_WEEK) {
    Log::Error("Game ended with no game number: ", ActiveGameNumber);
    LoadSceneWith("GameSelection", "no_sound");
    return;
  }
  CompletedGames.Weeks[static_cast<size_t>(e - 1)].GamesCompleted[static_cast<size_t>(ActiveGameNumber - 1)] = true;
  SaveProgress();

  if (!IsWeekComplete(CompletedGames, e)) {
    LoadSceneWith("GameSelection", "no_sound");
    return;
  }
  bool all = true;
  for (int w = 1; w <= PROGRAM_TOTAL_WEEKS && all; w++) all = IsWeekComplete(CompletedGames, w);
  if (!all || CompletedGames.AppCompleted) {
    LoadSceneWith("GameSelection", "congratulations");
    return;
  }
  LoadSceneWith("WeekSelection", "congratulations");
  CompletedGames.AppCompleted = true;
  SaveProgress();
}

void HomeGameManager::Active_game_OnChangeSoundSettings(bool sound_enabled) { sound_on = sound_enabled; }

}  // namespace brivo
