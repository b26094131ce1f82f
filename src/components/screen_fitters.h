#pragma once
// Components that adapt a layout made for the design space to the real screen, once, when
// their object starts or is enabled.
#include "engine/component.h"
#include "engine/math.h"

namespace brivo {

// Fits the design space whole into the screen and centres it, bars on two sides. Its
// object's rectangle becomes the fitted area in pixels.
class CanvasScreenFitter : public ComponentOf<CanvasScreenFitter> {
 public:
  static constexpr const char* kTypeName = "CanvasScreenFitter";
  template <class B>
  static void Describe(B& b) {
    b.Field("BaseWidth", &CanvasScreenFitter::BaseWidth)
        .Field("BaseHeight", &CanvasScreenFitter::BaseHeight)
        .Field("ZoomFactor", &CanvasScreenFitter::ZoomFactor)
        .Field("BaseOffset", &CanvasScreenFitter::BaseOffset);
  }
  int32_t BaseWidth = 1920;
  int32_t BaseHeight = 1080;
  float ZoomFactor = 1;  // design units per screen pixel
  Vec3 BaseOffset;       // pixels from the screen's bottom-left to the design space's

  void Start() override;
  // A screen pixel position to design space; meaningful once the fitter has started.
  Vec2 Screen2CanvasCoordinates(Vec3 screen_coordinates) const;
};

// One world unit per screen pixel, the origin at the screen's bottom-left corner: sets the
// main camera's orthographic half-height and moves its own object to the screen's centre.
class CameraScreenFitter : public ComponentOf<CameraScreenFitter> {
 public:
  static constexpr const char* kTypeName = "CameraScreenFitter";
  template <class B>
  static void Describe(B&) {}
  void Start() override;
};

// Stretches its rectangle over the whole screen (its aspect ratio becomes the screen's).
class BackgroundScreenFitter : public ComponentOf<BackgroundScreenFitter> {
 public:
  static constexpr const char* kTypeName = "BackgroundScreenFitter";
  template <class B>
  static void Describe(B&) {}
  void Start() override;
};

// Moves and scales an item placed in "MainCanvas" units to screen pixels, each time it is
// enabled (so a second enable multiplies again). A mirrored item stays mirrored.
class ScalableObject : public ComponentOf<ScalableObject> {
 public:
  static constexpr const char* kTypeName = "ScalableObject";
  template <class B>
  static void Describe(B&) {}
  void OnEnable() override;
};

// As ScalableObject, position only.
class ScalablePosition : public ComponentOf<ScalablePosition> {
 public:
  static constexpr const char* kTypeName = "ScalablePosition";
  template <class B>
  static void Describe(B&) {}
  void OnEnable() override;
};

class Registry;
// Registers the fitters and AnimatedObject with the component registry.
void RegisterScreenFitterComponents(Registry& r);

}  // namespace brivo
