#include "games/maze/path_game.h"
#include "platform/log.h"

namespace brivo {

// Not while an exit is being judged: the result sounds must not be cut off.
bool PathGame::CanReplayInstruction() const { return game_active && playing_game && sound_description != nullptr; }

void PathGame::ReplayInstruction() {
  if (!CanReplayInstruction()) return;
  Log::Info("Replay description");
  Play(sound_description);
}

}  // namespace brivo
