#include "screens/touch_cue.h"

#include <algorithm>
#include <cmath>

#include "components/ui_build.h"
#include "engine/clock.h"
#include "engine/object.h"

namespace brivo {

namespace {
constexpr float kHandSize = 380;
constexpr float kRippleSize = 400;
constexpr double kTapSeconds = 1.2;
}  // namespace

void TouchCue::Start() {
  // The ripple under the hand; the hand's fingertip is at (200, 36) of its 512 picture.
  ripple_ = ui::Box(&object(), "TouchRipple", tip, {kRippleSize, kRippleSize});
  ui::AddImage(ripple_, "UI/ring", Color{0.95f, 0.55f, 0.07f, 1})->raycastTarget = false;
  Vec2 to_tip{(200.0f / 512 - 0.5f) * kHandSize, (0.5f - 36.0f / 512) * kHandSize};
  hand_ = ui::Box(&object(), "TouchHand", {tip.x - to_tip.x, tip.y - to_tip.y}, {kHandSize, kHandSize});
  ui::AddImage(hand_, "UI/touch_hand", Color{1, 1, 1, 1})->raycastTarget = false;
}

void TouchCue::Update() {
  if (!hand_ || !ripple_) return;
  double now = Time::time();
  if (started_ < 0) started_ = now;
  float p = static_cast<float>(std::fmod(now - started_, kTapSeconds) / kTapSeconds);
  // The hand presses in quickly and lifts slowly; the ripple spreads from the press.
  float press = p < 0.15f ? p / 0.15f : std::max(0.0f, 1 - (p - 0.15f) / 0.35f);
  hand_->localScale = Vec3{1, 1, 1} * (1 - 0.08f * press);
  float spread = p < 0.15f ? 0 : (p - 0.15f) / 0.85f;
  ripple_->localScale = Vec3{1, 1, 1} * (0.25f + 0.9f * spread);
  if (auto* img = ripple_->GetComponent<Image>()) img->color.a = p < 0.15f ? 0 : 1 - spread;
}

void TouchCue::Finish() {
  touched_ = true;
  if (hand_) hand_->SetActive(false);
  if (ripple_) ripple_->SetActive(false);
  enabled = false;
}

}  // namespace brivo
