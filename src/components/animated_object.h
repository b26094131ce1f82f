#pragma once
// Moves its object between two positions along a fixed wobbling curve once Go() is called:
// out past the middle within the first second, then swinging back and forth about it.
#include "engine/clock.h"
#include "engine/component.h"
#include "engine/math.h"

namespace brivo {

class AnimatedObject : public ComponentOf<AnimatedObject> {
 public:
  static constexpr const char* kTypeName = "AnimatedObject";
  template <class B>
  static void Describe(B& b) {
    b.Op("Go", &AnimatedObject::Go);
  }

  void SetStartPosition(Vec3 position) { start_position = position; }
  void SetEndPosition(Vec3 position) { end_position = position; }
  // Starts (or restarts) the movement; it never stops by itself.
  void Go();
  void Update() override;

  // The curve after `ms` of movement; the object sits at half of it (clamped to [0, 1])
  // of the way from the start to the end position.
  static float Curve(int64_t ms);

  Vec3 start_position;
  Vec3 end_position;
  bool moving = false;

 private:
  Stopwatch lerp_stopwatch;
};

}  // namespace brivo
