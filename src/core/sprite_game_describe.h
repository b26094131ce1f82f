/*
 * Tells the registry which fields and operations of the screen base can be reached by name.
 */
#pragma once
// Scene fields and button operations of the screen base; every screen inherits them.
#include "core/sprite_game.h"
#include "engine/registry.h"

namespace brivo {

template <class B>
void SpriteGame::Describe(B& b) {
  // The strings are what scene data refers to, so renaming one breaks the scenes that use it. The
  // two-argument StartGame and UpdateHelp are not registered. StopGame is virtual, so calling it
  // through this member pointer still runs a subclass's override.
  b.Field("TargetObjectsParent", &SpriteGame::TargetObjectsParent)
      .Field("InteractiveObjectsParent", &SpriteGame::InteractiveObjectsParent)
      .Op("LoadHomeScreen", &SpriteGame::LoadHomeScreen)
      .Op("LoadProgramScreen", &SpriteGame::LoadProgramScreen)
      .Op("LoadWeekSelection", &SpriteGame::LoadWeekSelection)
      .Op("LoadGameSelection", &SpriteGame::LoadGameSelection)
      .Op("LoadGame", &SpriteGame::LoadGame)
      .Op("TerminateGame", &SpriteGame::TerminateGame)
      .Op("ChangeSoundSettings", &SpriteGame::ChangeSoundSettings)
      .Op("SendData", &SpriteGame::SendData)
      .Op("ShowPopUp", &SpriteGame::ShowPopUp)
      .Op("HidePopUp", &SpriteGame::HidePopUp)
      .Op("UIOpenHelp", &SpriteGame::UIOpenHelp)
      .Op("UICloseHelp", &SpriteGame::UICloseHelp)
      .Op("UIGoBack", &SpriteGame::UIGoBack)
      .Op("SetSetupMode", &SpriteGame::SetSetupMode)
      .Op("SetPlayMode", &SpriteGame::SetPlayMode)
      .Op("SetAudioEnabled", &SpriteGame::SetAudioEnabled)
      .Op("StopGame", static_cast<void (SpriteGame::*)()>(&SpriteGame::StopGame));
}

}  // namespace brivo
