#include "engine/touch_answer.h"

#include <cmath>
#include <exception>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/draw.h"
#include "engine/engine_context.h"
#include "engine/object.h"
#include "engine/resources.h"

namespace brivo {

TouchAnswer& TouchAnswer::Of(EngineContext& e) { return e.Service<TouchAnswer>(); }
TouchAnswer& TouchAnswer::Get() { return Of(EngineContext::Current()); }

namespace {
bool ShowsPress(const SceneObject& o) {
  for (auto& c : o.components())
    if (c->enabled && c->ShowsPress()) return true;
  return false;
}
}  // namespace

void TouchAnswer::Play(const char* key, std::shared_ptr<AudioClip>& cache, bool& missing) {
  if (!cache && !missing) {
    try {
      cache = Resources::LoadAudio(key);
    } catch (const std::exception&) {
      cache = nullptr;
    }
    // Content without the sound stays silent rather than asking on every touch.
    missing = cache == nullptr;
  }
  if (cache) Mixer().Play(cache, AudioGains::Get().voice, false);
}

void TouchAnswer::BeginFrame() {
  // A press released in the frame it began in has been drawn: it is over.
  if (pressed_ && !held_ && pressed_frame_ != EngineContext::Current().clock.Frame()) pressed_ = nullptr;
  if (wobbles_.empty()) return;
  const double now = EngineContext::Current().clock.NowSeconds();
  std::erase_if(wobbles_, [now](const Wobble& w) { return !w.object || now - w.start >= kWobbleSeconds; });
}

void TouchAnswer::Pressed(SceneObject* target) {
  held_ = true;
  pressed_ = nullptr;
  if (!target) return;
  const int64_t frame = EngineContext::Current().clock.Frame();
  if (refused_frame_ == frame) return;  // answered already, with the wobble
  if (!ShowsPress(*target)) return;
  pressed_ = target;
  pressed_frame_ = frame;
  Play(kTapSound, tap_, tap_missing_);
}

void TouchAnswer::Released() {
  held_ = false;
  // Kept for the frame it began in: a tap shorter than a frame is still seen.
  if (pressed_ && pressed_frame_ != EngineContext::Current().clock.Frame()) pressed_ = nullptr;
}

void TouchAnswer::NotYet(SceneObject* o) {
  EngineContext& e = EngineContext::Current();
  refused_frame_ = e.clock.Frame();
  if (pressed_.get() == o) pressed_ = nullptr;
  if (!o) return;
  if (!reduced_motion && !Wobbling(*o)) wobbles_.push_back({Ref<SceneObject>(o), e.clock.NowSeconds()});
  Play(kNotYetSound, not_yet_, not_yet_missing_);
}

bool TouchAnswer::AnsweredThisFrame() const {
  const int64_t frame = EngineContext::Current().clock.Frame();
  return (pressed_ && pressed_frame_ == frame) || refused_frame_ == frame;
}

bool TouchAnswer::Wobbling(const SceneObject& o) const {
  const double now = EngineContext::Current().clock.NowSeconds();
  for (auto& w : wobbles_)
    if (w.object.get() == &o && now - w.start < kWobbleSeconds) return true;
  return false;
}

TouchAnswer::Look TouchAnswer::LookOf(const SceneObject& o) const {
  Look look;
  EngineContext& e = EngineContext::Current();
  if (pressed_.get() == &o) {
    bool shown = pressed_frame_ == e.clock.Frame();
    if (!shown && held_) {
      // Only while the finger stays on it: sliding off is how a child takes a press back.
      Vec3 p = e.input.mousePosition();
      shown = ContainsPoint(o, Screen::Fit().ScreenToDesign({p.x, p.y}));
    }
    if (shown) look.scale = kPressedScale;
  }
  const double now = e.clock.NowSeconds();
  for (auto& w : wobbles_) {
    if (w.object.get() != &o) continue;
    double t = (now - w.start) / kWobbleSeconds;
    if (t < 0 || t >= 1) continue;
    // Three swings that die away.
    look.degrees = kWobbleDegrees * static_cast<float>(std::sin(t * 6.0 * 3.14159265358979) * (1.0 - t));
  }
  return look;
}

}  // namespace brivo
