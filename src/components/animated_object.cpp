#include "components/animated_object.h"

#include <cmath>

#include "engine/log.h"
#include "engine/object.h"

namespace brivo {

void AnimatedObject::Go() {
  moving = true;
  lerp_stopwatch.Restart();
}

float AnimatedObject::Curve(int64_t ms) {
  float t = static_cast<float>(ms) / 5000.0f;
  // The first fifth rises to 1.5; then a swing about 1 that shrinks to nothing at 6 s and
  // grows again after. The comparison is in double, so 1000 ms (0.2f) takes the swing.
  if (static_cast<double>(t) < 0.2) {
    float u = 5 * t;
    return u + 0.5f * std::sin(u * kPi * 0.5f);
  }
  float r = t - 0.2f;
  return 1 + (1 - r) * std::sin((r - 1) * kPi * 2);
}

void AnimatedObject::Update() {
  if (!moving) return;
  float v = Curve(lerp_stopwatch.ElapsedMilliseconds());
  Log::Info("lerping: ", v);
  object().localPosition = Lerp(start_position, end_position, v * 0.5f);
}

}  // namespace brivo
