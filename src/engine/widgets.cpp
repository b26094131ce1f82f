/*
 * Gives the widgets their behaviour: button clicks, text entry, grid placement and camera rays.
 * Buttons and text fields first ask whether the canvas groups above them allow input. A button
 * remembers on pointer down whether it took the press, and pointer up turns that into a click.
 * Text fields share one focus slot per engine, so focusing one takes it from another.
 */
#include "engine/touch_answer.h"
#include "engine/widgets.h"

#include "engine/engine_context.h"
#include "engine/object.h"
#include "engine/scene_manager.h"
#include "engine/screen.h"

namespace brivo {

namespace {
// Multiplies channel by channel, alpha included: 0.5 on both sides gives 0.25. Without a material
// the colour is unchanged.
Color Tint(Color c, const std::shared_ptr<Material>& m) {
  if (!m) return c;
  return {c.r * m->color.r, c.g * m->color.g, c.b * m->color.b, c.a * m->color.a};
}
// The text field that takes typed keys: one per engine.
struct TextFocus {
  Ref<TextInput> field;
};
Ref<TextInput>& Focus() { return EngineContext::Current().Service<TextFocus>().field; }
}  // namespace

Color Image::EffectiveColor() const { return Tint(color, material); }
Color Text::EffectiveColor() const { return Tint(color, material); }
Color Polyline::EffectiveColor() const { return Tint(color, material); }

// One group that is not interactable, on the object itself or on an ancestor, blocks everything
// below it.
bool GroupsInteractable(const SceneObject& o) {
  for (const SceneObject* p = &o; p; p = p->parent())
    if (auto* g = p->GetComponent<CanvasGroup>())
      if (!g->interactable) return false;
  return true;
}

bool Button::IsInteractable() const { return interactable && GroupsInteractable(object()); }

void Button::OnPointerDown(const PointerEvent&) {
  pressed_ = IsInteractable();
  // Faded, it is not for now: it says so instead of staying silent.
  if (!pressed_) TouchAnswer::Get().NotYet(&object());
}

void Button::OnPointerUp(const PointerEvent& e) {
  bool was = pressed_;
  // Cleared before any return, so a press never carries over to a later release. Interactability
  // is asked again because it may have changed while the finger was down.
  pressed_ = false;
  if (!was || !IsInteractable()) return;
  // A click counts only when the finger is lifted over the button.
  Vec3 local = object().InverseTransformPoint({e.design.x, e.design.y, 0});
  Vec2 sz = object().size;
  // The rectangle is laid around the pivot: 200 x 100 with pivot (0.5, 0.5) spans -100 to 100 and
  // -50 to 50, edges included.
  float x0 = -sz.x * object().pivot.x, y0 = -sz.y * object().pivot.y;
  if (local.x < x0 || local.x > x0 + sz.x || local.y < y0 || local.y > y0 + sz.y) return;
  Click();
}

void Button::Click() {
  // Bindings run first, then onClick. Once the button is gone its list is gone too, so the loop
  // must not take another step.
  Ref<Button> self(this);
  for (auto& b : onClickBindings) {
    b.Invoke();
    if (!self) return;  // the click destroyed the button
  }
  onClick.Raise();
}

bool TextInput::focused() const { return Focus().get() == this; }
TextInput* TextInput::Focused() { return Focus().get(); }
void TextInput::ClearFocus() { Focus() = nullptr; }
void TextInput::OnPointerDown(const PointerEvent&) {
  if (GroupsInteractable(object())) Focus() = this;
}
// A disabled field gives up the focus, but only if it holds it.
void TextInput::OnDisable() {
  if (focused()) Focus() = nullptr;
}

void TextInput::Type(const std::string& utf8) {
  for (char c : utf8) {
    if (characterLimit > 0) {
      // Count code points, not bytes.
      int n = 0;
      // Continuation bytes have the top bits 10 and are skipped, so "á" (C3 A1) counts as one.
      for (unsigned char t : text)
        if ((t & 0xC0) != 0x80) n++;
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && n >= characterLimit) continue;
    }
    text += c;
  }
}

void TextInput::Backspace() {
  // Removes bytes from the end up to and including a lead byte, so "ã" (C3 A3) goes whole.
  while (!text.empty()) {
    unsigned char c = static_cast<unsigned char>(text.back());
    text.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}

void GridLayout::Arrange() {
  SceneObject& o = object();
  int cols = columns > 0 ? columns : 1;
  float left = -o.size.x * o.pivot.x;
  float top = o.size.y * (1 - o.pivot.y);
  int i = 0;
  for (auto& ch : o.children()) {
    // Inactive children take no cell, so the later ones close the gap.
    if (!ch->activeSelf()) continue;
    int col = i % cols, row = i / cols;
    // y grows upwards, so rows go down from the top. With 3 columns, 100 x 80 cells, spacing 10, a
    // 400 x 300 grid and centred pivots, the fifth child (col 1, row 1) lands at (-40, 20).
    ch->localPosition = {left + col * (cellSize.x + spacing.x) + cellSize.x * ch->pivot.x,
                         top - row * (cellSize.y + spacing.y) - cellSize.y * (1 - ch->pivot.y), 0};
    ch->size = cellSize;
    i++;
  }
}

Camera* Camera::main(const SceneManager& scenes) {
  Camera* found = nullptr;
  scenes.ForEachRoot([&](SceneObject* r) {
    // ForEachRoot is not stopped from here, so later roots are passed over once a camera is found.
    if (found) return;
    for (Camera* c : r->GetComponentsInChildren<Camera>())
      if (c->isMain && c->IsActiveAndEnabled()) {
        found = c;
        return;
      }
  });
  return found;
}

Camera::Ray Camera::ScreenPointToRay(Vec3 screen) const {
  Vec2 d = Screen::Fit().ScreenToDesign({screen.x, screen.y});
  Vec3 cam = object().position();
  // World units per design unit: orthographicSize is half the visible height, so the screen's
  // bottom edge lies that far below the camera.
  float scale = orthographicSize / (kDesignHeight * 0.5f);
  Vec3 offset{(d.x - kDesignWidth * 0.5f) * scale, (d.y - kDesignHeight * 0.5f) * scale, 0};
  Quat r = object().rotation();
  return {cam + r.Rotate(offset), r.Rotate({0, 0, 1})};
}

Camera::Ray Camera::MainRay(const SceneManager& scenes, Vec3 screen) {
  if (Camera* c = main(scenes)) return c->ScreenPointToRay(screen);
  Vec2 d = Screen::Fit().ScreenToDesign({screen.x, screen.y});
  // Without a main camera, design units serve as world units; MainPosition falls back to the same
  // plane at z -10.
  return {{d.x, d.y, -10}, {0, 0, 1}};
}

Vec3 Camera::MainPosition(const SceneManager& scenes) {
  if (Camera* c = main(scenes)) return c->object().position();
  return {kDesignWidth * 0.5f, kDesignHeight * 0.5f, -10};
}

}  // namespace brivo
