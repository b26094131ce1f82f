#pragma once
// The home screen with the channel intro, the main menu with its sound button, and the
// programme information page with its picture carousel.
#include <memory>
#include <string>

#include "core/game_settings.h"
#include "core/sprite_game.h"
#include "engine/audio.h"

namespace brivo {

class HomeScreen : public ComponentOf<HomeScreen, SpriteGame> {
 public:
  static constexpr const char* kTypeName = "HomeScreen";
  template <class B>
  static void Describe(B& b) {
    b.Field("IntroSection", &HomeScreen::IntroSection).Field("BrivoChannelLogo", &HomeScreen::BrivoChannelLogo);
  }
  Ref<SceneObject> IntroSection;
  Ref<SceneObject> BrivoChannelLogo;
  std::shared_ptr<AudioClip> sound_intro, sound_prompt;
  AudioSource* audio_source = nullptr;

  // The intro waits on its first picture, with a cue asking for a touch, until one comes:
  // where sound may start only after a touch (the browser). Off on the desktop.
  static bool& wait_for_first_touch() { return GameSettings::Current().wait_for_first_touch; }

  using SpriteGame::Initialize;
  void Awake() override;
  void Initialize(const std::string& state) override;
  Routine RunIntro();
  std::vector<SceneObject*> IdleCueTargets() const override;
  // The spoken prompt (what to touch), on the screen with the play button, after the intro.
  bool CanReplayInstruction() const override;
  void ReplayInstruction() override;
  Routine PromptSoon();
};

class MainMenuScript : public ComponentOf<MainMenuScript, SpriteGame> {
 public:
  static constexpr const char* kTypeName = "MainMenuScript";
  template <class B>
  static void Describe(B& b) {
    b.Op("ToggleSound", &MainMenuScript::ToggleSound)
        .Op("LoadGameSelectScreen", &MainMenuScript::LoadGameSelectScreen)
        .Op("LoadProgramScreen", &MainMenuScript::LoadProgramScreen);
  }
  using SpriteGame::Initialize;
  void Initialize(const std::string& state) override;
  // The manager drives one screen per scene, so a menu placed beside it hooks itself up:
  // it starts from the manager's setting and hands its sound request to the manager.
  void Start() override;
  void ToggleSound();
  void UpdateSoundButton();
  void LoadGameSelectScreen();
  // Takes the place of the base's request of the same name on this class.
  void LoadProgramScreen();
};

class ProgramMenuScript : public ComponentOf<ProgramMenuScript, SpriteGame> {
 public:
  static constexpr const char* kTypeName = "ProgramMenuScript";
  template <class B>
  static void Describe(B& b) {
    b.Op("NextImage", &ProgramMenuScript::NextImage)
        .Op("PreviousImage", &ProgramMenuScript::PreviousImage)
        .Op("OpenBrivoWebpage", &ProgramMenuScript::OpenBrivoWebpage)
        .Op("OpenLookAround", &ProgramMenuScript::OpenLookAround);
  }
  static constexpr int MAX_IMAGES = 4;
  int current_image = 1;
  std::shared_ptr<AudioClip> sound_prompt;
  bool CanReplayInstruction() const override;
  void ReplayInstruction() override;

  // The partner web page (a build setting) and how to open it (the window backend).
  static std::string& partner_url() { return GameSettings::Current().partner_url; }
  static std::function<bool(const std::string&)>& open_url() { return GameSettings::Current().open_url; }

  void Start() override;
  void NextImage();
  void PreviousImage();
  void UpdateImage();
  void OpenBrivoWebpage();
  // The look-around corner: the gyroscope camera over a panorama (no screen of the flow).
  void OpenLookAround();
};

}  // namespace brivo
