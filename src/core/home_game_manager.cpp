/*
 * Runs the app's session: one live manager survives scene changes and holds the chosen child's
 * progress, the week pack and the options for the next scene. Awake settles which manager is live,
 * Start loads settings and progress and then opens the first scene, and Update handles the keys.
 * Scene changes through LoadSceneWith are checked against the play-time limit, which may send the
 * child to the goodnight scene instead.
 */
#include "core/home_game_manager.h"

#include "core/child_profiles.h"
#include "core/parent_settings.h"
#include "engine/clock.h"
#include "engine/engine_context.h"
#include "engine/files.h"
#include "engine/log.h"
#include "packs/download.h"
#include "engine/screen.h"

namespace brivo {

// Indexed by emission, with entry 0 as a filler so that weeks count from 1. The table below is its
// exact inverse: emission 2 gives recording 4, and recording 4 gives emission 2. A change to one
// needs the matching change in the other.
const std::array<int, 53> HomeGameManager::EMISSIONS2RECORDINGS = {
    0,  1,  4,  34, 18, 3,  33, 38, 7,  10, 43, 42, 46, 31, 5,  41, 21, 17,
    19, 39, 13, 14, 11, 2,  8,  47, 51, 22, 52, 6,  15, 9,  23, 25, 27, 48,
    32, 29, 26, 44, 28, 35, 49, 36, 30, 50, 16, 24, 12, 45, 20, 40, 37};

const std::array<int, 53> HomeGameManager::RECORDINGS2EMISSIONS = {
    0,  1,  23, 5,  2,  14, 29, 8,  24, 31, 9,  22, 48, 20, 21, 30, 46, 17,
    4,  18, 50, 16, 27, 32, 47, 33, 38, 34, 40, 37, 44, 13, 36, 6,  3,  41,
    43, 52, 7,  19, 51, 15, 11, 10, 39, 49, 12, 25, 35, 42, 45, 26, 28};

int HomeGameManager::EmissionOf(int recording) {
  if (recording < 0 || recording >= static_cast<int>(RECORDINGS2EMISSIONS.size())) return 0;
  return RECORDINGS2EMISSIONS[static_cast<size_t>(recording)];
}

int HomeGameManager::RecordingOf(int emission) {
  if (emission < 0 || emission >= static_cast<int>(EMISSIONS2RECORDINGS.size())) return 0;
  return EMISSIONS2RECORDINGS[static_cast<size_t>(emission)];
}

// Copies only the component base and ClearCache; the session state is not carried over.
HomeGameManager::HomeGameManager(const HomeGameManager& o) : ComponentOf(o), ClearCache(o.ClearCache) {}

HomeGameManager::~HomeGameManager() {
  // Only the live manager cleans up, so destroying a surplus one leaves the instance and its pack
  // alone. The handler captures this and must be removed before the object is gone.
  if (instance() == this) {
    instance() = nullptr;
    if (scene_loaded_handler_) engine().scenes.sceneLoaded.Remove(scene_loaded_handler_);
    week_pack_.Unload(engine());
  }
}

void HomeGameManager::Awake() {
  if (instance() && instance() != this) {
    // A later scene brought its own manager: the live one stays, this one goes.
    removed_ = true;
    enabled = false;
    engine().scenes.Destroy(&object());
    return;
  }
  instance() = this;
  engine().scenes.DontDestroyOnLoad(&object());
}

void HomeGameManager::Start() {
  // A surplus manager going on from here would add a second scene handler and open the start scene
  // again.
  if (removed_) return;
  Log::Info("Start HomeGameManager");
  Log::Info("Screen Ratio:", static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()));

  ParentSettings::Apply();
  play_started_ = Time::time();
  music_.Attach(object());

  Log::Info("DefaultWeek:", main_setup.DefaultWeek);
  Log::Info("ShowMouse:", main_setup.ShowMouse);
  engine().input.cursorVisible = main_setup.ShowMouse;

  // Added before any scene is requested below, so the first load is reported too.
  scene_loaded_handler_ = engine().scenes.sceneLoaded.Add([this](Scene& s) { OnSceneLoaded(s); });

  Log::Info("Reading from folder: ", files::DataFolder());
  // A save cut short by a kill leaves its temp file; the real file is whole either way.
  ChildProfiles::Load();
  // Needs the profiles loaded first, since the chosen child decides which file is read.
  CompletedGames = progress_.Load();

  if (start_scene().empty()) {
    LoadSceneWith("HomeScreen", "popup");
  } else {
    // As if the child had come here through the screens.
    int week = start_week() > 0 ? start_week() : ActiveWeek();
    ActiveWeek() = week;
    std::string state = "popup";
    // Starting at "Path" sets game 2 and, through the check on the number below, the state
    // "intro".
    if (start_scene() == "Memory") ActiveGameNumber = 1;
    if (start_scene() == "Path") ActiveGameNumber = 2;
    if (start_scene() == "Shuffle") ActiveGameNumber = 3;
    if (start_scene() == "GameSelection" || ActiveGameNumber != 0) state = "intro";
    if (start_scene() == "WeekSelection") state = "sound";
    if (start_scene() == "ProgramScreen") state = "no_popup";
    // Set before the hook runs, because the hook receives only the scene's name.
    scene_options = state;
    if (auto& hook = GameSettings::Current().before_start_scene)
      hook(start_scene());
    else
      engine().scenes.LoadScene(start_scene());
  }

  if (ClearCache && download_service()) download_service()->ClearCache();
}

void HomeGameManager::Update() {
  if (removed_) return;
  ProcessKeys();
}

// The first child's file is "completed.xml", as it always was; other children have their own.
std::string HomeGameManager::ProgressPath() const { return progress_.Path(); }

void HomeGameManager::StartMusic() { music_.Start(); }
void HomeGameManager::StopMusic() { music_.Stop(); }

void HomeGameManager::ProcessKeys() {
  auto& in = engine().input;
  bool nine = in.GetKeyDown("9"), zero = in.GetKeyDown("0");
  if (!nine && !zero) return;
  // This app has no sticker album: moving ActiveWeek to 1 for a scene that never comes
  // would credit the game in progress to week 1, so the keys change nothing then.
  if (engine().scenes.SceneFile("StickerAlbum").empty()) {
    Log::Info("Scene could not be loaded: StickerAlbum (no sticker album in this app)");
    return;
  }
  if (nine) {
    ActiveWeek() = 1;
    LoadSceneWith("StickerAlbum", "no_assign,1,no_help");
  }
  if (zero) {
    ActiveWeek() = 1;
    LoadSceneWith("StickerAlbum", "no_assign,2,no_help");
  }
}

void HomeGameManager::LoadSceneWith(const std::string& scene, const std::string& state) {
  // The parents' corner stays reachable after the time is up; any other scene asked for here
  // becomes the goodnight scene.
  if (PlayTimeUp() && scene != "ParentCorner") {
    Log::Info("Play time is up: goodnight instead of ", scene);
    scene_options = "";
    engine().scenes.LoadScene(GOODNIGHT_SCENE);
    return;
  }
  scene_options = state;
  engine().scenes.LoadScene(scene);
}

bool HomeGameManager::PlayTimeUp() const {
  const int minutes = ParentSettings::Get().PlayMinutes;
  // Zero minutes means no limit. With 20 minutes and a start at 5 s, time is up from 1205 s on.
  return minutes > 0 && !play_limit_lifted_ && Time::time() - play_started_ >= minutes * 60.0;
}

void HomeGameManager::LiftPlayLimit() {
  Log::Info("Play-time limit lifted by a grown-up");
  // Must be set before the load below, or LoadSceneWith would lead back to the goodnight scene.
  play_limit_lifted_ = true;
  LoadSceneWith("HomeScreen", "no_popup");
}

void HomeGameManager::SetBrivoBundle(std::shared_ptr<WeekPack> pack) { week_pack_.Replace(engine(), std::move(pack)); }

bool HomeGameManager::SaveProgress() { return progress_.Save(CompletedGames); }

}  // namespace brivo
