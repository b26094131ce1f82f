#pragma once
// The base of every screen and mini-game: screen requests to the manager, the callbacks of
// interactive items, pop-ups and help, setup mode, the global audio pause and the lookup of
// week assets. The names here are what scenes and records bind to; the work behind pop-ups,
// audio and week assets is done by small services over the screen's engine.
//
// Initialize comes in two forms, Initialize(bool sound_enabled) and
// Initialize(const std::string& state). A subclass that overrides one must add
// `using SpriteGame::Initialize;` so the other stays visible.
#include <memory>
#include <string>
#include <vector>

#include "core/bundle_assets.h"
#include "core/screen_audio.h"
#include "core/screen_popups.h"
#include "engine/assets.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace brivo {

class TargetObject;

class SpriteGame : public ComponentOf<SpriteGame> {
 public:
  static constexpr const char* kTypeName = "SpriteGame";
  template <class B>
  static void Describe(B& b);

  // Handler types of the screen requests.
  using OnGameCompletedHandler = std::function<void(bool success)>;
  using OnGameSelectedHandler = std::function<void(int week, int game)>;
  using OnLoadHomeScreenHandler = std::function<void()>;
  using OnLoadProgramScreenHandler = std::function<void()>;
  using OnLoadWeekSelectionHandler = std::function<void(bool back)>;
  using OnLoadGameSelectionHandler = std::function<void(bool back)>;
  using OnChangeSoundSettingsHandler = std::function<void(bool sound_enabled)>;
  using OnSendDataHandler = std::function<void(const std::string& data)>;

  Event<bool> OnGameTerminated;
  Event<int, int> OnGameSelected;
  Event<> OnLoadHomeScreen;
  Event<> OnLoadProgramScreen;
  Event<bool> OnLoadWeekSelection;
  Event<bool> OnLoadGameSelection;
  Event<bool> OnChangeSoundSettings;
  Event<const std::string&> OnSendData;

  // Drop targets of the screen's draggable items, and the parents of targets and items.
  std::vector<Ref<TargetObject>> targets;
  Ref<SceneObject> TargetObjectsParent;
  Ref<SceneObject> InteractiveObjectsParent;

  // Callbacks of the interactive items.
  virtual void OnObjectLandedOnTarget(int moving_id, int target_id);
  virtual void OnObjectTouched(SceneObject* target, int object_id, int group_id);
  virtual void OnObjectDragStarted(int object_id);
  virtual void OnObjectDragStopped(int object_id);
  virtual void OnObjectFlipStarted(int object_id);
  virtual void OnObjectFlipStopped(int object_id);
  // Set-up, called by the manager after Initialize(sound_enabled).
  virtual void StartGame();
  virtual void StopGame();
  virtual void DataReceived(const std::string& data);
  virtual void Initialize(bool sound_enabled);
  virtual void Initialize(const std::string& state);
  void Initialize(const char*) = delete;  // a literal would pick the bool form

  // Screen requests.
  void LoadHomeScreen();
  void LoadProgramScreen();
  void LoadWeekSelection(bool back);
  void LoadGameSelection(bool back);
  void StartGame(int week, int game);
  void LoadGame(int game);
  void TerminateGame(bool complete);
  void ChangeSoundSettings(bool sound_enagled);
  void SendData(const std::string& data);

  // Services.
  void ShowPopUp(const std::string& name);
  void HidePopUp(const std::string& name);
  void UIOpenHelp();
  void UICloseHelp();
  void UpdateHelp(const std::string& help_text, const std::string& button_text,
                  std::shared_ptr<AudioClip> sound = nullptr);
  void UIGoBack();
  void hideImage(SceneObject* target_object);
  void showImage(SceneObject* target_object);
  void SetSetupMode();
  void SetPlayMode();
  void SetAudioEnabled(bool enabled);

  // Week assets: from the week pack by name, or from the built-in resources under
  // "WeekPacks/" + NN + "/" + path + "/" + name. Throw when the pack is the source and
  // none is loaded.
  std::shared_ptr<Sprite> GetBundleSprite(const std::string& path, const std::string& name);
  std::shared_ptr<VideoClip> GetBundleVideo(const std::string& path, const std::string& name);
  std::shared_ptr<AudioClip> GetBundleAudioClip(const std::string& path, const std::string& name);

  // First frame: the screen ratio. Subclasses call this first, then their own.
  void Start() override;

  // The game's spoken instruction, for children who cannot read the written one: whether it
  // may be played again now, and playing it again (the speaker button, the idle repeat).
  virtual bool CanReplayInstruction() const { return false; }
  virtual void ReplayInstruction() {}
  // Author mode has just ended on this screen: back to playing what the record holds.
  virtual void OnAuthorModeEnded() {}
  // Where a win should burst into stars (the right answers, in world space); empty until
  // the game is won.
  virtual std::vector<Vec3> WinPoints() const { return {}; }
  // What a child should touch now, for the hand that shows it after a while without a
  // touch; empty while nothing is to be touched (the hand then waits).
  virtual std::vector<SceneObject*> IdleCueTargets() const { return {}; }

  // The scene fields the screen cannot work without that its scene left unset ("MazeGrid",
  // "OptionText[2]"); the screen flow reports them as a set-up error.
  virtual std::vector<std::string> MissingFields() const { return {}; }

  bool IsGameActive() const { return game_active; }
  bool IsSoundOn() const { return sound_on; }

 protected:
  bool game_active = false;
  bool sound_on = false;

  // The screen's services, over the engine of its scene.
  ScreenPopups Popups() const;
  ScreenAudio Audio() const;
  BundleAssets Assets() const;
};

// Two-digit week name ("07", "12", "100").
std::string PadWeek(int week);

}  // namespace brivo
