/*
 * Runs the goodnight screen: StartGame loads the voice and stops the music, Initialize speaks
 * through the same path as a replay, and OpenGate lifts the play limit once the gate is passed.
 */
#include "screens/goodnight.h"

#include "components/parent_gate.h"
#include "core/home_game_manager.h"
#include "engine/audio.h"
#include "engine/engine_context.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace brivo {

void GoodnightScript::StartGame() {
  voice_ = Resources::LoadAudio("Common/goodnight_voice");
  if (HomeGameManager* m = HomeGameManager::instance()) m->StopMusic();
}

void GoodnightScript::Initialize(const std::string& state) {
  SpriteGame::Initialize(state);
  ReplayInstruction();
}

void GoodnightScript::ReplayInstruction() {
  auto* src = object().GetComponent<AudioSource>();
  // Stays silent without an audio source or before StartGame has loaded the clip.
  if (!src || !voice_) return;
  src->clip = voice_;
  src->Play();
}

void GoodnightScript::OpenGate() {
  ParentGate::Open(
      engine(),
      [] {
        if (HomeGameManager* m = HomeGameManager::instance()) m->LiftPlayLimit();
      },
      "play time");
}

}  // namespace brivo
