/*
 * Builds a hand and a ripple in Start, then waits in Update until the screen has been quiet long
 * enough and taps through the current targets. The target list is built afresh every frame, so a
 * showing hand goes as soon as nothing usable is left. The number of taps is fixed when a showing
 * starts, and the movement is worked out from the time since then.
 */
#include "components/reading/idle_hand.h"

#include <algorithm>
#include <cmath>

#include "components/reading/pointing_hand.h"
#include "components/ui_build.h"
#include "core/parent_settings.h"
#include "engine/clock.h"
#include "engine/draw.h"
#include "engine/engine_context.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/widgets.h"

namespace brivo {

namespace {
// The fingertip offset scales with this: kToTip is about (-28, 112) from the picture's centre, y
// upwards.
constexpr float kHandSize = 260;
constexpr float kRippleSize = 240;
// The hand's fingertip is at (200, 36) of its 512 picture.
const Vec2 kToTip{(200.0f / 512 - 0.5f) * kHandSize, (0.5f - 36.0f / 512) * kHandSize};

// An object without a Button is usable whenever it is active.
bool Usable(const SceneObject* o) {
  if (!o || !o->activeInHierarchy()) return false;
  if (auto* b = o->GetComponent<Button>(); b && !b->IsInteractable()) return false;
  return true;
}
}  // namespace

void IdleHand::Start() {
  // Over the screen's canvas, so it draws over what it points at.
  SceneObject* canvas = engine().scenes.Find("Canvas");
  holder_ = ui::Box(canvas ? canvas : &object(), "IdleHand", {0, 0}, {0, 0});
  ripple_ = ui::Box(holder_, "IdleRipple", {0, 0}, {kRippleSize, kRippleSize});
  // Neither picture takes touches, so a touch on the hand can reach what lies beneath.
  ui::AddImage(ripple_, "UI/ring", Color{0.95f, 0.55f, 0.07f, 1})->raycastTarget = false;
  hand_ = ui::Box(holder_, "IdleHandPicture", {0, 0}, {kHandSize, kHandSize});
  ui::AddImage(hand_, "UI/touch_hand", Color{1, 1, 1, 1})->raycastTarget = false;
  ripple_->SetActive(false);
  hand_->SetActive(false);
}

std::vector<SceneObject*> IdleHand::Current() const {
  std::vector<SceneObject*> out;
  if (Game) out = Game->IdleCueTargets();
  // Targets is used only when the game names nothing; the filter below then drops unusable objects
  // from the game's own list.
  if (out.empty())
    for (auto& t : Targets)
      if (Usable(t.get())) {
        out.push_back(t.get());
        break;
      }
  std::erase_if(out, [](SceneObject* o) { return !Usable(o); });
  return out;
}

void IdleHand::Hide() {
  if (!showing_) return;
  showing_ = false;
  pointing_ = nullptr;
  if (hand_) hand_->SetActive(false);
  if (ripple_) ripple_->SetActive(false);
}

void IdleHand::Update() {
  if (!hand_ || !ripple_) return;
  const double now = Time::time();
  const Input& in = engine().input;
  std::vector<SceneObject*> targets = Current();
  if (quiet_since_ < 0 || in.PointerActive() || targets.empty()) {
    // A touch, or nothing to touch yet: the wait starts again, and a hand showing goes.
    quiet_since_ = now;
    Hide();
    return;
  }
  if (!showing_) {
    bool waited = now - quiet_since_ >= static_cast<double>(IdleSeconds);
    // Counted from the start of the last showing: untouched, with the defaults, the hand comes at
    // 8 s and again at 23 s.
    bool rested = shown_at_ < 0 || now - shown_at_ >= static_cast<double>(RepeatSeconds);
    if (!waited || !rested) return;
    showing_ = true;
    shown_at_ = now;
    shown_++;
    // One target gets 2 taps, three get 3, six get 4.
    taps_ = std::clamp<size_t>(targets.size(), 2, 4);
    holder_->SetAsLastSibling();
    hand_->SetActive(true);
    ripple_->SetActive(true);
    Log::Info("No touch for ", IdleSeconds, " s: the hand shows what to touch");
  }
  const double t = (now - shown_at_) / kTapSeconds;
  const size_t tap = static_cast<size_t>(t);
  if (tap >= taps_) {
    Hide();
    return;
  }
  // With 6 targets and 4 taps, the first showing points at 0 to 3 and the second goes on with 4,
  // 5, 0, 1. The modulo also keeps the index valid if the list shrinks during a showing.
  SceneObject* target = targets[(tap + static_cast<size_t>(shown_ - 1) * taps_) % targets.size()];
  pointing_ = target;
  Vec2 c[4];
  ObjectCorners(*target, c);
  const Vec2 tip = (c[0] + c[2]) * 0.5f;
  // The hand presses in quickly and lifts slowly; the ripple spreads from the press.
  // Reduced motion: the hand rests on the target, pressed, and the ripple stays still.
  const float p = ParentSettings::Get().ReducedMotion ? 0.15f : static_cast<float>(t - static_cast<double>(tap));
  // Reaches 1 at p = 0.15, which is 0.18 s into a tap, and is back to 0 at p = 0.5.
  const float press = p < 0.15f ? p / 0.15f : std::max(0.0f, 1 - (p - 0.15f) / 0.35f);
  const bool turned = HandHangsOff(nullptr, tip, kToTip, kHandSize);
  hand_->SetPosition(HandCentre(tip, kToTip, turned, 30 * (1 - press)));
  hand_->SetRotation(HandTurn(turned));
  hand_->localScale = Vec3{1, 1, 1} * (1 - 0.08f * press);
  // Reduced motion's fixed 0.15 gives a spread of 0, so the ring stays opaque at a quarter of its
  // size.
  const float spread = p < 0.15f ? 0 : (p - 0.15f) / 0.85f;
  ripple_->SetPosition({tip.x, tip.y, 0});
  ripple_->localScale = Vec3{1, 1, 1} * (0.25f + 0.9f * spread);
  if (auto* img = ripple_->GetComponent<Image>()) img->color.a = p < 0.15f ? 0 : 1 - spread;
}

}  // namespace brivo
