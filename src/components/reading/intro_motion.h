#pragma once
// The home screen's intro layer in motion while the intro sound plays: the channel's logo
// springs in and bobs, its sun rises along an arc and turns. Only moves things; the home
// screen still decides when the logo and the layer go.
#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace brivo {

class IntroMotion : public ComponentOf<IntroMotion> {
 public:
  static constexpr const char* kTypeName = "IntroMotion";
  template <class B>
  static void Describe(B& b) {
    b.Field("Logo", &IntroMotion::Logo).Field("Sun", &IntroMotion::Sun);
  }
  Ref<SceneObject> Logo;
  Ref<SceneObject> Sun;

  void OnEnable() override { started_ = -1; }
  void Update() override;

 private:
  double started_ = -1;
  bool placed_ = false;
  Vec3 logo_home_, sun_home_;
  Vec3 logo_scale_, sun_scale_;
};

}  // namespace brivo
