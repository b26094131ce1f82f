#include "games/pictures/shuffle_game.h"
#include "platform/log.h"

namespace brivo {

// From the first description on, until the win: the closing sounds are not cut off.
bool ShuffleGame::CanReplayInstruction() const {
  return game_active && intro_terminated && sound_description != nullptr;
}

void ShuffleGame::ReplayInstruction() {
  if (!CanReplayInstruction() || !audio_source) return;
  Log::Info("Replay description");
  audio_source->clip = sound_description;
  audio_source->Play();
}

}  // namespace brivo
