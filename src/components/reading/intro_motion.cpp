#include "components/reading/intro_motion.h"

#include <algorithm>
#include <cmath>

#include "engine/clock.h"
#include "engine/object.h"

namespace brivo {

void IntroMotion::Update() {
  double now = Time::time();
  if (started_ < 0) started_ = now;
  if (!placed_) {
    if (Logo) logo_home_ = Logo->localPosition, logo_scale_ = Logo->localScale;
    if (Sun) sun_home_ = Sun->localPosition, sun_scale_ = Sun->localScale;
    placed_ = true;
  }
  float t = static_cast<float>(now - started_);
  constexpr float kTwoPi = 6.2831853f;
  if (Logo) {
    // A spring: overshoots, then settles within a second, then a slow bob.
    float spring = 1 - std::exp(-5 * t) * std::cos(9 * t);
    float s = 0.5f + 0.5f * spring;
    Logo->localScale = logo_scale_ * s;
    Logo->localPosition = logo_home_ + Vec3{0, 14 * std::sin(kTwoPi * t / 1.6f), 0};
  }
  if (Sun) {
    // Up from the bottom-right corner along an arc to beside the logo in three seconds; when
    // the logo has gone, over to the middle, growing. It rocks, never turns upside down.
    auto ease = [](float k) { return 1 - (1 - k) * (1 - k); };
    float a = ease(std::clamp(t / 3.0f, 0.0f, 1.0f));
    float b = ease(std::clamp((t - 3.0f) / 1.5f, 0.0f, 1.0f));
    Vec3 start = sun_home_ + Vec3{760, -620, 0};
    Vec3 side = sun_home_ + Vec3{720, 240, 0};
    Vec3 p = start + (side - start) * a;
    p.x += 120 * std::sin(3.1415926f * a);  // bowing out to the right, clear of the logo
    p = p + (sun_home_ - p) * b;
    Sun->localPosition = p;
    Sun->SetLocalEulerAngles({0, 0, 12 * std::sin(kTwoPi * t / 2.0f)});
    float pulse = 1 + 0.05f * std::sin(kTwoPi * t / 1.1f);
    Sun->localScale = sun_scale_ * ((0.7f + 0.7f * b) * pulse);
  }
}

}  // namespace brivo
