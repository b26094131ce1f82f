#include "components/reading/instruction_speaker.h"

#include "platform/clock.h"
#include "platform/engine_context.h"
#include "platform/log.h"

namespace brivo {

void InstructionSpeaker::Replay() {
  if (!Game || !Game->CanReplayInstruction()) return;
  replays_++;
  quiet_since_ = Time::time();
  Game->ReplayInstruction();
}

// The quiet time starts again with every touch (a held finger too) and every replay. When it
// runs out while the game is busy (a clip change, judging, feedback) the instruction comes
// as soon as the game can take it.
void InstructionSpeaker::Update() {
  bool can = Game && Game->CanReplayInstruction();
  if (SpeakerButton) SpeakerButton->interactable = can;
  double now = Time::time();
  if (quiet_since_ < 0 || engine().input.PointerHeld()) {
    quiet_since_ = now;
    return;
  }
  if (can && now - quiet_since_ >= static_cast<double>(IdleSeconds)) {
    Log::Info("No touch for ", IdleSeconds, " s: instruction again");
    Replay();
  }
}

}  // namespace brivo
