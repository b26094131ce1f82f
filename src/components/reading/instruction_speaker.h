#pragma once
// The speaker button of a game screen: plays the game's spoken instruction again when
// touched, and by itself after a while without any touch, so a child who cannot read the
// written task is never left without it. The button is usable only when the game can
// replay (it looks faded otherwise).
#include <memory>

#include "core/sprite_game.h"
#include "engine/assets.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/widgets.h"

namespace brivo {

class InstructionSpeaker : public ComponentOf<InstructionSpeaker> {
 public:
  static constexpr const char* kTypeName = "InstructionSpeaker";
  template <class B>
  static void Describe(B& b) {
    b.Field("Game", &InstructionSpeaker::Game)
        .Field("Button", &InstructionSpeaker::SpeakerButton)
        .Field("IdleSeconds", &InstructionSpeaker::IdleSeconds)
        .Op("Replay", &InstructionSpeaker::Replay);
  }

  Ref<SpriteGame> Game;
  Ref<Button> SpeakerButton;
  float IdleSeconds = 20;

  void Replay();
  void Update() override;

  int replays() const { return replays_; }

 private:
  // Grey and crossed while all sound is off; the scene's own picture otherwise.
  void ShowMuted(bool muted);
  std::shared_ptr<Sprite> own_sprite_, muted_sprite_;
  bool looks_muted_ = false;
  double quiet_since_ = -1;  // engine time of the last touch, or of the last replay
  int replays_ = 0;
};

}  // namespace brivo
