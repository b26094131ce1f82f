#pragma once
// A button that acts while it is held: its press bindings run when the pointer goes
// down on it, its release bindings when that pointer comes up again (wherever it is).
#include <vector>

#include "engine/binding.h"
#include "engine/component.h"

namespace brivo {

class HoldButton : public ComponentOf<HoldButton> {
 public:
  static constexpr const char* kTypeName = "HoldButton";
  template <class B>
  static void Describe(B& b) {
    b.Field("Interactable", &HoldButton::Interactable)
        .Field("OnPress", &HoldButton::OnPress)
        .Field("OnRelease", &HoldButton::OnRelease);
  }

  bool Interactable = true;
  std::vector<Binding> OnPress;
  std::vector<Binding> OnRelease;

  bool held() const { return held_; }
  bool WantsPointer() const override { return true; }
  bool ShowsPress() const override { return Interactable; }
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;

 private:
  bool held_ = false;
};

}  // namespace brivo
