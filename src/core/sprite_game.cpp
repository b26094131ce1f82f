/*
 * The default behaviour every screen starts from: item callbacks log or do nothing, screen
 * requests go out as events, and pop-ups, audio and week assets are handed to small services.
 * Those services are built afresh over the current engine at each call, so this class keeps no
 * state for them. Its own state is two flags: Initialize(bool) sets both, StopGame clears the
 * active one.
 */
#include "core/sprite_game.h"

#include "core/author_mode.h"

#include <stdexcept>

#include "core/home_game_manager.h"
#include "engine/animation.h"
#include "engine/engine_context.h"
#include "engine/log.h"
#include "packs/pack_names.h"
#include "engine/screen.h"
#include "engine/widgets.h"

namespace brivo {

std::string PadWeek(int week) { return WeekName(week); }

// One side is cast to float before dividing; with whole numbers a 1920 by 1080 screen would log 1
// instead of about 1.78.
void SpriteGame::Start() {
  Log::Info("SpriteGame Screen Ratio:", static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()));
}

void SpriteGame::OnObjectLandedOnTarget(int moving_id, int target_id) {
  Log::Info("OnObjectLandedOnTarget object:", moving_id, "  target:", target_id);
}
// Empty defaults, so a subclass overrides just the callbacks its items use.
void SpriteGame::OnObjectTouched(SceneObject*, int, int) {}
void SpriteGame::OnObjectDragStarted(int) {}
void SpriteGame::OnObjectDragStopped(int) {}
void SpriteGame::OnObjectFlipStarted(int) {}
void SpriteGame::OnObjectFlipStopped(int object_id) { Log::Info("OnObjectFlipStopped", object_id); }
void SpriteGame::StartGame() { Log::Info("SpriteGame StartGame"); }
void SpriteGame::DataReceived(const std::string&) {}

void SpriteGame::Initialize(bool sound_enabled) {
  Log::Info("SpriteGame initializing on week:", HomeGameManager::ActiveWeek());
  game_active = true;
  sound_on = sound_enabled;
}

// Leaves game_active and sound_on as they are; the bool form is the one that sets them.
void SpriteGame::Initialize(const std::string& state) {
  Log::Info("SpriteGame initilizing with parameter:", state);
}

// The flag is cleared first, so the game counts as stopped even when the fade cannot run. A
// missing FadeOutImage, or one without an Animation, is thrown and caught right here and ends as a
// log line; the caller sees no exception.
void SpriteGame::StopGame() {
  Log::Info("SpriteGame.Stop() invoked");
  game_active = false;
  try {
    SceneObject* fade = engine().scenes.Find("FadeOutImage");
    if (!fade) throw std::runtime_error("FadeOutImage object not found!");
    auto* anim = fade->GetComponent<Animation>();
    if (!anim) throw std::runtime_error("FadeOutImage Animation not found!");
    fade->SetAsLastSibling();
    anim->Play();
  } catch (const std::exception& e) {
    Log::Info("StopGame failed: ", e.what());
  }
}

void SpriteGame::LoadHomeScreen() {
  Log::Info("SpriteGame LoadMainMenu");
  OnLoadHomeScreen.Raise();
}
void SpriteGame::LoadProgramScreen() {
  Log::Info("SpriteGame LoadProgramScreen");
  OnLoadProgramScreen.Raise();
}
void SpriteGame::LoadWeekSelection(bool back) {
  Log::Info("SpriteGame LoadWeekSelection");
  OnLoadWeekSelection.Raise(back);
}
void SpriteGame::LoadGameSelection(bool back) {
  Log::Info("SpriteGame LoadGameSelection");
  OnLoadGameSelection.Raise(back);
}
// Despite the shared name this does not run the virtual StartGame(); it raises the selection and
// leaves the rest to the subscribers.
void SpriteGame::StartGame(int week, int game) { OnGameSelected.Raise(week, game); }
// Takes the week from the manager: LoadGame(3) while week 7 is active raises (7, 3).
void SpriteGame::LoadGame(int game) { OnGameSelected.Raise(HomeGameManager::ActiveWeek(), game); }
void SpriteGame::TerminateGame(bool complete) { OnGameTerminated.Raise(complete); }
void SpriteGame::ChangeSoundSettings(bool sound_enagled) { OnChangeSoundSettings.Raise(sound_enagled); }
void SpriteGame::SendData(const std::string& data) { OnSendData.Raise(data); }

void SpriteGame::ShowPopUp(const std::string& name) { Popups().Show(name); }

void SpriteGame::HidePopUp(const std::string& name) {
  Log::Info("HidePopUp:", name);
  Popups().Hide(name);
}

void SpriteGame::UIOpenHelp() { ShowPopUp("HelpCanvas"); }
void SpriteGame::UICloseHelp() { HidePopUp("HelpCanvas"); }

void SpriteGame::UpdateHelp(const std::string& help_text, const std::string& button_text,
                            std::shared_ptr<AudioClip> sound) {
  Popups().SetHelp(help_text, button_text, std::move(sound));
}

// Loads the scene directly instead of raising OnLoadGameSelection, so subscribers of that event
// are not called.
void SpriteGame::UIGoBack() {
  Log::Info("UIGoBack");
  engine().scenes.LoadScene("GameSelection");
}

// Hides through alpha alone: the object stays active and keeps its colour. A null object, or one
// without an Image, is left alone.
void SpriteGame::hideImage(SceneObject* target_object) {
  if (!target_object) return;
  if (auto* img = target_object->GetComponent<Image>()) img->color.a = 0;
}

// Sets full opacity rather than the earlier value: an image at 0.5 that is hidden and shown again
// ends at 1.
void SpriteGame::showImage(SceneObject* target_object) {
  if (!target_object) return;
  if (auto* img = target_object->GetComponent<Image>()) img->color.a = 1;
}

void SpriteGame::SetSetupMode() { author_mode::SwitchOn(engine()); }
void SpriteGame::SetPlayMode() { author_mode::SwitchOff(engine(), "play mode chosen"); }
void SpriteGame::SetAudioEnabled(bool enabled) { Audio().SetEnabled(enabled); }

std::shared_ptr<Sprite> SpriteGame::GetBundleSprite(const std::string& path, const std::string& name) {
  return Assets().Picture(path, name);
}

std::shared_ptr<VideoClip> SpriteGame::GetBundleVideo(const std::string& path, const std::string& name) {
  return Assets().Video(path, name);
}

std::shared_ptr<AudioClip> SpriteGame::GetBundleAudioClip(const std::string& path, const std::string& name) {
  return Assets().Audio(path, name);
}

ScreenPopups SpriteGame::Popups() const { return ScreenPopups(engine().scenes); }
ScreenAudio SpriteGame::Audio() const { return ScreenAudio(engine()); }
BundleAssets SpriteGame::Assets() const { return BundleAssets(engine()); }

}  // namespace brivo
