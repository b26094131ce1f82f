#pragma once
// The one object that lives for the whole run: settings and week tables, the week being
// played, the loaded week pack, the sound setting, the theme music and the progress
// record. It decides which scene comes next (the screen flow). The screens read its
// names; the progress file, the week pack and the music are kept by services it owns.
#include <array>
#include <memory>
#include <string>

#include "core/client_settings.h"
#include "core/completed_games_data.h"
#include "core/game_settings.h"
#include "core/loaded_week_pack.h"
#include "core/program_constants.h"
#include "core/progress_store.h"
#include "core/sprite_game.h"
#include "core/theme_music.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/component.h"

namespace brivo {

class WeekPack;
class DownloadService;
class Scene;

class HomeGameManager : public ComponentOf<HomeGameManager> {
 public:
  static constexpr const char* kTypeName = "HomeGameManager";
  template <class B>
  static void Describe(B& b) {
    b.Field("ClearCache", &HomeGameManager::ClearCache);
  }

  // Class-wide values: a face over the run's settings, set once by the app (or a test).
  static constexpr int PROGRAM_TOTAL_WEEKS = kProgramTotalWeeks;
  static constexpr int PROGRAM_GAMES_PER_WEEK = kProgramGamesPerWeek;
  static bool& EDITING_MODE() { return GameSettings::Current().editing_mode; }
  static bool& FAST_MODE() { return GameSettings::Current().fast_mode; }
  static bool& USE_LOCAL_RESOURCES() { return GameSettings::Current().use_local_resources; }
  static const std::array<int, 53> EMISSIONS2RECORDINGS;
  static const std::array<int, 53> RECORDINGS2EMISSIONS;
  static HomeGameManager*& instance() { return GameSettings::Current().manager; }
  static int& ActiveWeek() { return GameSettings::Current().active_week; }

  // Where week packs come from (set by the app); the base address ends in "/".
  static DownloadService*& download_service() { return GameSettings::Current().download_service; }
  static std::string& content_base_url() { return GameSettings::Current().content_base_url; }

  // Emission number of a recording number and back; 0 outside the tables.
  static int EmissionOf(int recording);
  static int RecordingOf(int emission);

  bool ClearCache = false;
  std::shared_ptr<WeekPack> BrivoBundle;
  Ref<SpriteGame> active_game;
  AudioSource* music_source = nullptr;
  std::shared_ptr<AudioClip> theme_song_instrumental;
  int ActiveGameNumber = 0;
  bool sound_on = true;
  std::string scene_options;
  ClientSettings main_setup;
  CompletedGamesData CompletedGames;

  HomeGameManager() = default;
  HomeGameManager(const HomeGameManager& o);
  ~HomeGameManager() override;

  void Awake() override;
  void Start() override;
  void Update() override;

  void StartMusic();
  void StopMusic();
  void ProcessKeys();

  // Screen flow.
  // The object holding the screen that drives a scene, by the scene's name; null for a
  // scene no screen of ours drives.
  static const char* ScreenObjectOf(const std::string& scene);
  void OnSceneLoaded(Scene& scene);
  void Active_game_OnLoadHomeScreen();
  void Active_game_OnLoadProgramScreen();
  void Active_game_OnLoadWeekSelection(bool back);
  void Active_game_OnLoadGameSelection(bool back);
  void Active_game_OnGameSelected(int week, int game);
  void Active_game_OnGameTerminated(bool complete);
  void Active_game_OnChangeSoundSettings(bool sound_enabled);

  // Replaces the loaded week pack: the old one is unloaded with every asset taken from it.
  void SetBrivoBundle(std::shared_ptr<WeekPack> pack);

  // Saves the progress record; a failure is logged and the progress stays in memory. With
  // a file writer installed the save is queued (true) and a failure is logged at a later frame.
  bool SaveProgress();
  std::string ProgressPath() const;

  // A start that opens a given scene and week instead of the home screen (authors, tests):
  // the start-up runs, then ActiveWeek (and for a game ActiveGameNumber) are set and the
  // scene loads with the state string it would get in the normal flow.
  static std::string& start_scene() { return GameSettings::Current().start_scene; }
  static int& start_week() { return GameSettings::Current().start_week; }

  bool removed() const { return removed_; }

  // The parent's play-time limit: once it is reached, the next screen the child would see
  // (after the game in progress has ended and its star is saved) is the goodnight screen,
  // until a grown-up lifts it through the parent gate.
  static constexpr const char* GOODNIGHT_SCENE = "Goodnight";
  bool PlayTimeUp() const;
  void LiftPlayLimit();

 private:
  void LoadSceneWith(const std::string& scene, const std::string& state);
  // Over the public fields above, which the screens read.
  ProgressStore progress_;
  LoadedWeekPack week_pack_{BrivoBundle};
  ThemeMusic music_{music_source, theme_song_instrumental};
  double play_started_ = 0;
  bool play_limit_lifted_ = false;
  bool removed_ = false;
  int scene_loaded_handler_ = 0;
};

}  // namespace brivo
