/*
 * Throws a fixed pool of pictures out as particles pulled down by gravity. Start creates them
 * inactive, and later bursts reuse them instead of creating more. Each Update first moves, fades
 * or retires the particles in flight, then asks Game for its win points, where an empty answer
 * means no new burst. An object's active flag is what marks its particle as flying.
 */
#include "components/reading/win_celebration.h"

#include <algorithm>
#include <cmath>

#include "engine/clock.h"
#include "engine/object.h"

namespace brivo {

namespace {
constexpr float kGravity = -1400;  // design units per second²
}  // namespace

float WinCelebration::Random() { return static_cast<float>(random_.Next() >> 40) / static_cast<float>(1u << 24); }

void WinCelebration::Start() {
  for (int i = 0; i < Stars; i++) {
    SceneObject* o = object().CreateChild("Star" + std::to_string(i + 1));
    o->size = {64, 64};
    auto* img = o->AddComponent<Image>();
    img->sprite = Star;
    img->raycastTarget = false;
    img->preserveAspect = true;
    o->SetActive(false);
    particles_.push_back({o, img, {}, 0, 0, 0});
  }
}

int WinCelebration::flying() const {
  return static_cast<int>(std::count_if(particles_.begin(), particles_.end(),
                                        [](const Particle& p) { return p.object && p.object->activeSelf(); }));
}

void WinCelebration::Burst(const std::vector<Vec3>& from) {
  bursts_++;
  // The list must not be empty, as Update ensures, since its size is the divisor. With 36 stars
  // and 5 points each point gets 7; star 35 would give index 5, so it is clamped to 4 and the last
  // point throws 8.
  size_t per = particles_.size() / from.size();
  for (size_t k = 0; k < particles_.size(); k++) {
    Particle& p = particles_[k];
    if (!p.object) continue;
    const Vec3& at = from[std::min(k / std::max<size_t>(per, 1), from.size() - 1)];
    float angle = kPi * (0.1f + 0.8f * Random());  // upwards, fanned out
    float speed = 550 + 650 * Random();
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed, 0};
    p.spin = (Random() - 0.5f) * 540;
    p.age = 0;
    p.life = 1.4f + 0.8f * Random();
    float size = 44 + 44 * Random();
    p.object->size = {size, size};
    p.object->SetPosition(at);
    p.object->SetActive(true);
  }
}

void WinCelebration::Update() {
  float dt = Time::deltaTime();
  for (Particle& p : particles_) {
    if (!p.object || !p.object->activeSelf()) continue;
    p.age += dt;
    if (p.age >= p.life) {
      p.object->SetActive(false);
      continue;
    }
    p.velocity.y += kGravity * dt;
    p.object->SetPosition(p.object->position() + p.velocity * dt);
    p.object->SetLocalEulerAngles({0, 0, p.object->localEulerAngles().z + p.spin * dt});
    // Stays opaque for the first 60% of the life, then fades evenly: at 80% the alpha is 0.5.
    p.image->color.a = std::clamp(2.5f * (1 - p.age / p.life), 0.0f, 1.0f);
  }
  if (!Game || particles_.empty()) return;
  std::vector<Vec3> from = Game->WinPoints();
  if (from.empty()) return;
  double now = Time::time();
  // The initial -1 lets the first burst go as soon as there are win points.
  if (next_burst_ < 0 || now >= next_burst_) {
    Burst(from);
    next_burst_ = now + static_cast<double>(BurstEvery);
  }
}

}  // namespace brivo
