/*
 * Fits objects to the screen's pixel size in two ways. The canvas, camera and background fitters
 * set sizes and positions outright in Start, while the two scalable components multiply a position
 * by the ratio of screen to "MainCanvas" size in OnEnable, through shared helpers. A missing
 * rectangle, camera or usable canvas makes a component leave its object as it was.
 */
#include "components/screen_fitters.h"

#include "components/animated_object.h"
#include "engine/engine_context.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/screen.h"
#include "engine/widgets.h"

namespace brivo {

namespace {

bool RequireRect(const Component& c) {
  if (c.object().is_rect) return true;
  Log::Error(c.ToString(), ": the object is not a rectangle");
  return false;
}

// Shared by both scalers: from "MainCanvas" units to pixels. False when there is no
// usable "MainCanvas".
bool ScaleFactors(const Component& c, float* sx, float* sy) {
  // A missing canvas is passed over silently; one that is there but unusable is logged.
  SceneObject* canvas = c.engine().scenes.Find("MainCanvas");
  if (!canvas) return false;
  if (!canvas->is_rect || canvas->size.x <= 0 || canvas->size.y <= 0) {
    // A zero-sized canvas would send the item to infinity.
    Log::Error(c.ToString(), ": MainCanvas has no usable rectangle (", canvas->size.ToString(), ")");
    return false;
  }
  *sx = static_cast<float>(Screen::width()) / canvas->size.x;
  *sy = static_cast<float>(Screen::height()) / canvas->size.y;
  return true;
}

// Moves the object's absolute position by the factors; false when it did nothing.
bool ScalePosition(Component& c, float* sx, float* sy) {
  // This is the absolute position, so parents' offsets are scaled with it; z is dropped to 0.
  Vec3 p = c.object().position();
  if (!ScaleFactors(c, sx, sy)) return false;
  c.object().SetPosition({p.x * *sx, p.y * *sy, 0});
  return true;
}

}  // namespace

void CanvasScreenFitter::Start() {
  int w = Screen::width(), h = Screen::height();
  float base_ratio = static_cast<float>(BaseWidth) / static_cast<float>(BaseHeight);
  float screen_ratio = static_cast<float>(w) / static_cast<float>(h);
  Log::Info("CanvasScreenFitter.Start");
  Log::Info("Screen.width:", w, "  Screen.height:", h);
  Log::Info("base_ratio:", base_ratio);
  Log::Info("screen_ratio:", screen_ratio);
  if (!RequireRect(*this)) return;
  object().localPosition = {0, 0, 0};
  DesignFit fit = DesignFit::For(w, h, BaseWidth, BaseHeight);
  ZoomFactor = fit.zoom;
  BaseOffset = {fit.offset.x, fit.offset.y, 0};
  // Zoom is design units per pixel, so dividing gives pixels: at zoom 2, 1920 by 1080 becomes 960
  // by 540.
  object().size = {static_cast<float>(BaseWidth) / ZoomFactor, static_cast<float>(BaseHeight) / ZoomFactor};
  object().localPosition = BaseOffset;
}

// Undoes the fit: the offset is in pixels, so it comes off before the zoom is applied. With offset
// 100 and zoom 2, pixel 300 becomes design 400.
Vec2 CanvasScreenFitter::Screen2CanvasCoordinates(Vec3 p) const {
  return {(p.x - BaseOffset.x) * ZoomFactor, (p.y - BaseOffset.y) * ZoomFactor};
}

void CameraScreenFitter::Start() {
  int w = Screen::width(), h = Screen::height();
  Camera* cam = Camera::main(engine().scenes);
  if (!cam) {
    Log::Error(ToString(), ": no main camera");
    return;
  }
  // Both this and the centre below halve with integer division, so they round alike: a height of
  // 1081 gives 540 for each, and centre minus half-height stays exactly 0.
  cam->orthographicSize = static_cast<float>(h / 2);
  object().localPosition = {static_cast<float>(w / 2), static_cast<float>(h / 2), 0};
}

void BackgroundScreenFitter::Start() {
  Log::Info("BackgroundScreenFitter.Start");
  if (!RequireRect(*this)) return;
  object().size = {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  object().localPosition = {0, 0, 0};
}

void ScalableObject::OnEnable() {
  float sx = 1, sy = 1;
  if (!ScalePosition(*this, &sx, &sy)) return;
  // An x scale of exactly 0 counts as mirrored.
  float g = object().localScale.x > 0 ? 1.0f : -1.0f;
  // Only the sign of the old x scale survives; its size and the old y scale are replaced. An x
  // scale of -0.5 with a factor of 0.8 becomes -0.8.
  object().localScale = {sx * g, sy, 0};
}

void ScalablePosition::OnEnable() {
  float sx = 1, sy = 1;
  ScalePosition(*this, &sx, &sy);
}

void RegisterScreenFitterComponents(Registry& r) {
  r.Register<CanvasScreenFitter>("");
  r.Register<CameraScreenFitter>("");
  r.Register<BackgroundScreenFitter>("");
  r.Register<ScalableObject>("");
  r.Register<ScalablePosition>("");
  r.Register<AnimatedObject>("");
}

}  // namespace brivo
