#include "components/reading/instruction_speaker.h"

#include "engine/audio.h"

#include "engine/clock.h"
#include "engine/engine_context.h"
#include "engine/log.h"
#include "engine/resources.h"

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
void InstructionSpeaker::ShowMuted(bool muted) {
  if (muted == looks_muted_ || !SpeakerButton) return;
  auto* img = SpeakerButton->object().GetComponent<Image>();
  if (!img) return;
  if (muted) {
    own_sprite_ = img->sprite;
    if (!muted_sprite_) muted_sprite_ = Resources::LoadSprite("UI/Buttons/speak_muted");
    if (!muted_sprite_) return;  // content without it keeps the one picture
    img->sprite = muted_sprite_;
  } else {
    img->sprite = own_sprite_;
  }
  looks_muted_ = muted;
}

void InstructionSpeaker::Update() {
  bool can = Game && Game->CanReplayInstruction();
  if (SpeakerButton) SpeakerButton->interactable = can;
  ShowMuted(AudioListener::Paused());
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
