#pragma once
// "Touch me", without words: a hand tapping with a ripple under its fingertip, over the
// layer it is put on, until a finger (or the mouse) comes down anywhere on that layer.
// The browser lets sound start only after such a touch, so the intro waits for it.
#include "engine/component.h"
#include "engine/math.h"

namespace brivo {

class TouchCue : public ComponentOf<TouchCue> {
 public:
  static constexpr const char* kTypeName = "TouchCue";

  // Where the fingertip taps, relative to the layer's centre (design units).
  Vec2 tip{0, -310};

  bool touched() const { return touched_; }
  // Takes the hand and ripple away and stops taking the pointer.
  void Finish();

  void Start() override;
  void Update() override;
  bool WantsPointer() const override { return !touched_; }
  void OnPointerDown(const PointerEvent&) override { touched_ = true; }

 private:
  SceneObject* hand_ = nullptr;
  SceneObject* ripple_ = nullptr;
  double started_ = -1;
  bool touched_ = false;
};

}  // namespace brivo
