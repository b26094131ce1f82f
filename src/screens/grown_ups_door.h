#pragma once
// The ways out of the child's screens into grown-up things, each through the parent gate:
// the grown-ups' corner and the partner web page. A failed or abandoned gate leaves the
// screen as it was.
#include "engine/component.h"

namespace brivo {

class GrownUpsDoor : public ComponentOf<GrownUpsDoor> {
 public:
  static constexpr const char* kTypeName = "GrownUpsDoor";
  template <class B>
  static void Describe(B& b) {
    b.Op("OpenCorner", &GrownUpsDoor::OpenCorner).Op("OpenWebpage", &GrownUpsDoor::OpenWebpage);
  }
  static constexpr const char* CORNER_SCENE = "ParentCorner";

  void OpenCorner();
  void OpenWebpage();
};

// While author mode is on, every screen, the corner too, shows a coloured frame and a
// labelled control that ends author mode at once (no gate: ending it is always safe). The
// component also watches for ten minutes without a touch. Sits on the manager's object, so
// it lives as long as the manager.
class AuthorModeBadge : public ComponentOf<AuthorModeBadge> {
 public:
  static constexpr const char* kTypeName = "AuthorModeBadge";
  template <class B>
  static void Describe(B&) {}

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Place();
  int handler_ = 0;
  bool owner_ = false;
};

}  // namespace brivo
