#pragma once
// No child waits without a cue: after a while without a touch, a hand taps on what the
// screen wants touched now (in turn, when there are several), then goes; it comes back at
// most every RepeatSeconds while nobody touches, and goes at the first touch. Nothing to
// touch (an intro playing, an exit being judged) shows no hand and starts the wait again.
#include <vector>

#include "core/sprite_game.h"
#include "engine/component.h"
#include "engine/ref.h"

namespace brivo {

class IdleHand : public ComponentOf<IdleHand> {
 public:
  static constexpr const char* kTypeName = "IdleHand";
  template <class B>
  static void Describe(B& b) {
    b.Field("Game", &IdleHand::Game)
        .Field("Targets", &IdleHand::Targets)
        .Field("IdleSeconds", &IdleHand::IdleSeconds)
        .Field("RepeatSeconds", &IdleHand::RepeatSeconds);
  }
  static constexpr double kTapSeconds = 1.2;

  // What to point at: the screen's own choice first, else the first usable of Targets.
  Ref<SpriteGame> Game;
  std::vector<Ref<SceneObject>> Targets;
  float IdleSeconds = 8;
  float RepeatSeconds = 15;

  void Start() override;
  void Update() override;

  bool showing() const { return showing_; }
  int shown() const { return shown_; }
  SceneObject* pointing_at() const { return pointing_.get(); }
  SceneObject* hand() const { return hand_; }

 private:
  std::vector<SceneObject*> Current() const;
  void Hide();
  SceneObject* holder_ = nullptr;
  SceneObject* hand_ = nullptr;
  SceneObject* ripple_ = nullptr;
  Ref<SceneObject> pointing_;
  double quiet_since_ = -1;
  double shown_at_ = -1;
  bool showing_ = false;
  int shown_ = 0;
  size_t taps_ = 0;  // how many taps this showing makes
};

}  // namespace brivo
