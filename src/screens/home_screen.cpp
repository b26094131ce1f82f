/*
 * Drives the home scene's intro and spoken prompt, the menu's sound toggle and a page of four
 * programme pictures. The state "popup" runs the intro coroutine, another state goes straight to
 * the music, and both paths end in PromptSoon. The menu holds the sound setting, applies it to the
 * listener at once and then raises it to its listeners. The programme page keeps one picture
 * index, which the arrow handlers change and UpdateImage draws. Scene objects are looked up by
 * path at the moment of use.
 */
#include "screens/home_screen.h"

#include <stdexcept>

#include "components/reading/intro_motion.h"
#include "core/home_game_manager.h"
#include "core/intro_memory.h"
#include "engine/clock.h"
#include "engine/engine_context.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/widgets.h"
#include "screens/touch_cue.h"

namespace brivo {

// ---- HomeScreen ---------------------------------------------------------------------

void HomeScreen::Awake() {
  Log::Info("HomeScreen Start");
  audio_source = object().GetComponent<AudioSource>();
  sound_intro = Resources::LoadAudio("HomeScreen/home_intro");
  sound_prompt = Resources::LoadAudio("HomeScreen/home_prompt");
}

bool HomeScreen::CanReplayInstruction() const {
  return sound_prompt && audio_source && !(IntroSection && IntroSection->activeInHierarchy()) &&
         engine().scenes.Find("Canvas/ButtonPlay");
}

void HomeScreen::ReplayInstruction() {
  // PromptSoon arrives here after a wait in which the scene may have changed, so the conditions
  // are tested at the moment of playing.
  if (!CanReplayInstruction()) return;
  Log::Info("Replay home prompt");
  // Intro and prompt share one audio source; setting the clip here replaces the intro's, which is
  // why RunIntro compares the clip before it stops anything.
  audio_source->clip = sound_prompt;
  audio_source->Play();
}

// Said a moment after the screen is ready, as the games say their task.
Routine HomeScreen::PromptSoon() {
  co_await WaitSeconds(1.0);
  ReplayInstruction();
}

void HomeScreen::Initialize(const std::string& state) {
  Log::Info("HomeScreen Initialize");
  if (state == "popup") {
    StartRoutine(RunIntro(), "HomeScreen.RunIntro");
  } else {
    // The section has to be hidden here, because CanReplayInstruction and IdleCueTargets both take
    // a visible one to mean the intro is still running.
    if (IntroSection) IntroSection->SetActive(false);
    if (HomeGameManager::instance()) HomeGameManager::instance()->StartMusic();
    StartRoutine(PromptSoon(), "HomeScreen.PromptSoon");
  }
}

Routine HomeScreen::RunIntro() {
  if (wait_for_first_touch() && IntroSection) {
    // Still until the touch: the motion belongs with the sound, and its sun comes in then.
    auto* motion = IntroSection->GetComponent<IntroMotion>();
    SceneObject* sun = motion && motion->Sun ? motion->Sun.get() : nullptr;
    if (motion) motion->enabled = false;
    if (sun) sun->SetActive(false);
    auto* cue = IntroSection->AddComponent<TouchCue>();
    while (!cue->touched()) co_await NextFrame();
    cue->Finish();
    if (motion) motion->enabled = true;
    if (sun) sun->SetActive(true);
    Log::Info("HomeScreen intro starts on the first touch");
  }
  auto play_intro = [this] {
    if (audio_source) {
      audio_source->clip = sound_intro;
      audio_source->Play();
    }
  };
  // In fast mode the sound starts but nothing is waited for: the section is hidden at once and the
  // intro is not recorded as played in full.
  if (!HomeGameManager::FAST_MODE()) {
    // Once it has played in full on this device, a touch ends it: a child who knows it
    // need not sit through it again.
    const bool skippable = IntroMemory::PlayedInFull();
    bool skipped = false;
    if (!skippable) {
      co_await WaitSeconds(3.0);
    } else {
      // The tiny slack absorbs rounding in the clock: a sum of frame times that ends a hair short
      // of 3 seconds does not cost one more frame.
      for (double until = Time::time() + 3.0; !skipped && Time::time() + 1e-9 < until;) {
        co_await NextFrame();
        skipped = engine().input.PointerPressed();
      }
    }
    if (BrivoChannelLogo) BrivoChannelLogo->SetActive(false);
    // A touch during the logo leaves skipped set, so the sound does not start and the second loop
    // ends before its first frame.
    if (!skipped) play_intro();
    if (!skippable) {
      co_await WaitSeconds(6.0);
    } else {
      for (double until = Time::time() + 6.0; !skipped && Time::time() + 1e-9 < until;) {
        co_await NextFrame();
        skipped = engine().input.PointerPressed();
      }
    }
    if (skipped) {
      Log::Info("HomeScreen intro skipped by a touch");
      // If the touch came before play_intro ran, the source may hold a different clip, which is
      // left alone.
      if (audio_source && audio_source->clip == sound_intro) audio_source->Stop();
    } else {
      // Reached when both waits, 9 seconds in all, ran to their end. The mark follows the waits
      // and not the sound, so it is also set when there is no audio source.
      IntroMemory::MarkPlayedInFull();
    }
  } else {
    play_intro();
  }
  if (IntroSection) IntroSection->SetActive(false);
  if (HomeGameManager::instance()) HomeGameManager::instance()->StartMusic();
  StartRoutine(PromptSoon(), "HomeScreen.PromptSoon");
}

std::vector<SceneObject*> HomeScreen::IdleCueTargets() const {
  // The intro is not waiting for a touch; after it, the play button is.
  if (IntroSection && IntroSection->activeInHierarchy()) return {};
  // Help counts as open while its alpha is above zero, and then no button is cued.
  SceneObject* help = engine().scenes.Find("HelpCanvas");
  if (help)
    if (auto* g = help->GetComponent<CanvasGroup>(); g && g->alpha > 0) return {};
  if (SceneObject* play = engine().scenes.Find("Canvas/ButtonPlay")) return {play};
  return {};
}

// ---- MainMenuScript -----------------------------------------------------------------

void MainMenuScript::Initialize(const std::string& state) {
  Log::Info(" -------- Main Menu --------");
  try {
    bool show_popup = state == "popup";
    Log::Info("show_popup:", show_popup);
    if (show_popup)
      UIOpenHelp();
    else
      UICloseHelp();
    UpdateSoundButton();
  } catch (...) {
    // The menu works without its help pop-up or sound button.
  }
}

void MainMenuScript::Start() {
  SpriteGame::Start();
  if (HomeGameManager* m = HomeGameManager::instance()) {
    sound_on = m->sound_on;
    game_active = true;
    // The handler looks the manager up when the event is raised instead of keeping m, which might
    // be gone by then.
    if (m->active_game.get() != this)
      OnChangeSoundSettings.Add([](bool on) {
        if (HomeGameManager::instance()) HomeGameManager::instance()->Active_game_OnChangeSoundSettings(on);
      });
  }
  UpdateSoundButton();
}

void MainMenuScript::ToggleSound() {
  sound_on = !sound_on;
  // The pause and the button change before the event is raised, so its handlers find the menu
  // already in the new state.
  UpdateSoundButton();
  OnChangeSoundSettings.Raise(sound_on);
}

void MainMenuScript::UpdateSoundButton() {
  // The pause follows the setting even when the button is missing from the scene.
  AudioListener::SetPause(!sound_on);
  SceneObject* button = engine().scenes.Find("ButtonMute");
  if (!button) return;
  auto* img = button->GetComponent<Image>();
  if (!img) return;
  img->sprite = Resources::LoadSprite(std::string("UI/Buttons/") + (sound_on ? "button_sound" : "button_no_sound"));
}

void MainMenuScript::LoadGameSelectScreen() { engine().scenes.LoadScene("PlayMenu"); }
void MainMenuScript::LoadProgramScreen() { engine().scenes.LoadScene("Program"); }

// ---- ProgramMenuScript --------------------------------------------------------------

void ProgramMenuScript::Start() {
  SpriteGame::Start();
  sound_prompt = Resources::LoadAudio("ProgramMenu/program_prompt");
  UpdateImage();
}

bool ProgramMenuScript::CanReplayInstruction() const {
  auto* src = object().GetComponent<AudioSource>();
  return sound_prompt && src;
}

void ProgramMenuScript::ReplayInstruction() {
  if (!CanReplayInstruction()) return;
  Log::Info("Replay program prompt");
  auto* src = object().GetComponent<AudioSource>();
  src->clip = sound_prompt;
  src->Play();
}

void ProgramMenuScript::NextImage() {
  // The index stays within 1 to MAX_IMAGES; a press at either end redraws the same picture.
  if (current_image < MAX_IMAGES) current_image++;
  UpdateImage();
}

void ProgramMenuScript::PreviousImage() {
  if (current_image > 1) current_image--;
  UpdateImage();
}

void ProgramMenuScript::UpdateImage() {
  // A missing image object or sprite is logged, and the picture and both arrows stay as they were.
  try {
    SceneObject* o = engine().scenes.Find("ImageArea/Image");
    if (!o) throw std::runtime_error("Image object not found");
    std::string key = "ProgramMenu/Images/" + std::to_string(current_image);
    auto sprite = Resources::LoadSprite(key);
    if (!sprite) throw std::runtime_error("Background Sprite not found:" + key);
    if (auto* img = o->GetComponent<Image>()) img->sprite = sprite;
    auto enable = [this](const char* name, bool on) {
      if (SceneObject* b = engine().scenes.Find(name))
        if (auto* btn = b->GetComponent<Button>()) btn->interactable = on;
    };
    // Picture 1 turns off the previous arrow, picture 4 the next one; 2 and 3 leave both on.
    enable("ButtonPreviousImage", current_image > 1);
    enable("ButtonNextImage", current_image < MAX_IMAGES);
  } catch (const std::exception& e) {
    Log::Info(e.what());
  }
}

void ProgramMenuScript::OpenBrivoWebpage() {
  Log::Info("Opening partner page: ", partner_url());
  // An opener that was not set is reported in the same way as one that returns false.
  if (!open_url() || !open_url()(partner_url())) Log::Info("The partner page could not be opened: ", partner_url());
}

void ProgramMenuScript::OpenLookAround() { engine().scenes.LoadScene("LookAround"); }

}  // namespace brivo
