#pragma once
// The children's pictures, where a child picks itself: on the home screen only when there
// is more than one child, in the grown-ups' corner always (with add, change picture and
// remove). Built under its own object.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/widgets.h"

#include "engine/component.h"

namespace brivo {

struct ChildProfile;

class ProfileChooser : public ComponentOf<ProfileChooser> {
 public:
  static constexpr const char* kTypeName = "ProfileChooser";
  template <class B>
  static void Describe(B& b) {
    b.Field("Editable", &ProfileChooser::Editable).Field("PictureSize", &ProfileChooser::PictureSize);
  }
  bool Editable = false;  // the corner's version
  float PictureSize = 150;

  // Raised after a child was chosen, added or removed (the corner refreshes its stars).
  std::function<void()> on_change;

  void Start() override;
  // A name typed in the corner is kept once its field lets go of the keyboard.
  void Update() override;
  void Rebuild();
  void Choose(int number);
  // Removing a child asks first, naming her and her stars, then offers an undo.
  void AskRemove(int number);
  void OnDestroy() override;

 private:
  // A child's picture in the row at x; for the chosen one in the corner, her details above.
  void AddChild(SceneObject* row, const ChildProfile& p, float x);
  void AddDetails(SceneObject* row, const ChildProfile& p);

  int built_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::vector<std::pair<int, Ref<TextInput>>> names_;
};

}  // namespace brivo
