/*
 * Draws a looping hint over the first cells of a way: a ring on each cell and a hand that traces
 * them. Show builds everything under one holder object and notes the start time; Update derives
 * the glow and the hand's place from the time passed since then, so it keeps no step counter. Hide
 * destroys the holder and clears the references, and Show calls it first so that hints never pile
 * up.
 */
#include "games/maze/maze_hint.h"

#include <algorithm>
#include <cmath>

#include "components/reading/pointing_hand.h"
#include "components/ui_build.h"
#include "core/parent_settings.h"
#include "engine/engine_context.h"
#include "engine/object.h"
#include "engine/widgets.h"

namespace brivo {

namespace {
constexpr float kHandSize = 200;
constexpr float kGlowSize = 46;
const Color kGlow{1.0f, 0.85f, 0.2f, 1};
// The hand's fingertip is at (200, 36) of its 512 picture.
const Vec2 kToTip{(200.0f / 512 - 0.5f) * kHandSize, (0.5f - 36.0f / 512) * kHandSize};
}  // namespace

void MazeHint::Show(SceneObject* parent, const std::vector<Vec2>& centres, double now) {
  Hide();
  if (!parent || centres.empty()) return;
  SceneObject* holder = ui::Box(parent, "Hint", {0, 0}, {0, 0});
  holder_ = holder;
  centres_.assign(centres.begin(), centres.begin() + static_cast<long>(std::min(kCells, centres.size())));
  for (size_t i = 0; i < centres_.size(); i++) {
    SceneObject* g = ui::Box(holder, "HintGlow" + std::to_string(i + 1), centres_[i], {kGlowSize, kGlowSize});
    ui::AddImage(g, "UI/ring", kGlow)->raycastTarget = false;
    glows_.emplace_back(g);
  }
  SceneObject* hand = ui::Box(holder, "HintHand", centres_[0] - kToTip, {kHandSize, kHandSize});
  ui::AddImage(hand, "UI/touch_hand")->raycastTarget = false;
  // Chosen once for the whole way, so the hand does not flip while it moves.
  turned_ = HandTurnedFor(holder, centres_, kToTip, kHandSize);
  hand->localPosition = HandCentre(centres_[0], kToTip, turned_);
  hand->localRotation = HandTurn(turned_);
  hand_ = hand;
  started_ = now;
}

void MazeHint::Hide() {
  if (SceneObject* h = holder_.get()) EngineContext::Current().scenes.Destroy(h);
  holder_ = nullptr;
  hand_ = nullptr;
  glows_.clear();
  centres_.clear();
}

void MazeHint::Update(double now, bool finger_down) {
  if (!holder_ || centres_.empty()) return;
  // A rest at the end; with reduced motion the hand stays on the first cell and the glow
  // does not run.
  const double t = ParentSettings::Get().ReducedMotion ? 0.0 : std::fmod(now - started_, kTraceSeconds + 0.6) / kTraceSeconds;
  // The glow runs along the way, a little ahead of the hand.
  for (size_t i = 0; i < glows_.size(); i++) {
    if (!glows_[i]) continue;
    // With 6 rings and t = 0.55, ring 3 has phase 0.3 and ring 2 has 1.3, so both are lit; at t =
    // 0 none is.
    float phase = static_cast<float>(t * static_cast<double>(glows_.size()) - static_cast<double>(i));
    float lit = phase > 0 && phase < 2 ? 1.0f : 0.7f;
    glows_[i]->localScale = Vec3{1, 1, 1} * (lit > 0.9f ? 1.25f : 1.0f);
    if (auto* img = glows_[i]->GetComponent<Image>()) img->color.a = lit;
  }
  if (!hand_) return;
  if (hand_->activeSelf() == finger_down) hand_->SetActive(!finger_down);
  // With 6 cells and t = 0.5, along is 2.5: halfway from cell 2 to cell 3, counting from 0. Past t
  // = 1 it stays on the last cell, and a single cell gives i = j = 0.
  const double along = std::min(1.0, t) * static_cast<double>(centres_.size() - 1);
  const size_t i = std::min(static_cast<size_t>(along), centres_.size() - 1);
  const size_t j = std::min(i + 1, centres_.size() - 1);
  const float f = static_cast<float>(along - static_cast<double>(i));
  const Vec2 tip = centres_[i] + (centres_[j] - centres_[i]) * f;
  hand_->localPosition = HandCentre(tip, kToTip, turned_);
}

}  // namespace brivo
