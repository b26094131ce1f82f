#include "components/interaction/hold_button.h"

#include "engine/ref.h"
#include "engine/widgets.h"

namespace brivo {

namespace {
// Stops when a binding destroyed the button.
void InvokeAll(HoldButton* self, const std::vector<Binding>& bindings) {
  Ref<HoldButton> keep(self);
  for (size_t i = 0; keep && i < bindings.size(); i++) bindings[i].Invoke();
}
}  // namespace

void HoldButton::OnPointerDown(const PointerEvent&) {
  if (!Interactable || !GroupsInteractable(object())) return;
  held_ = true;
  InvokeAll(this, OnPress);
}

void HoldButton::OnPointerUp(const PointerEvent&) {
  // A release always follows a press that was taken, even if the button was hidden or
  // switched off meanwhile, so a held direction never sticks.
  if (!held_) return;
  held_ = false;
  InvokeAll(this, OnRelease);
}

}  // namespace brivo
