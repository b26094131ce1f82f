#pragma once
// Shows where the main camera looks in a 2-D app: slides a wide panorama strip by the
// camera's yaw (wrapping every full turn) and pitch. The strip holds two copies of the
// picture side by side, each TurnWidth wide, so the wrap is seamless.
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace brivo {

class PanoramaView : public ComponentOf<PanoramaView> {
 public:
  static constexpr const char* kTypeName = "PanoramaView";
  template <class B>
  static void Describe(B& b) {
    b.Field("Panorama", &PanoramaView::Panorama)
        .Field("TurnWidth", &PanoramaView::TurnWidth)
        .Field("PitchScale", &PanoramaView::PitchScale)
        .Op("BackToProgramme", &PanoramaView::BackToProgramme);
  }

  Ref<SceneObject> Panorama;  // the strip that moves; its start position is the view at yaw 0, pitch 0
  float TurnWidth = 3840;     // design units per full turn
  float PitchScale = 3.375f;  // design units per degree of pitch

  void Start() override;
  void Update() override;

  // Offset of the strip from its start position for a camera yaw and pitch in degrees.
  Vec2 OffsetFor(float yaw_deg, float pitch_deg) const;
  // This scene is not part of the screen flow, so it goes back by itself.
  void BackToProgramme();

 private:
  Vec3 base_position;
  bool has_base = false;
};

}  // namespace brivo
