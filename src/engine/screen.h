#pragma once
// The screen in pixels and the fit of the 1920 x 1080 design space into it: scaled
// whole, centred, with bars on two opposite sides.
#include "engine/math.h"

namespace brivo {

inline constexpr int kDesignWidth = 1920;
inline constexpr int kDesignHeight = 1080;

struct DesignFit {
  float zoom = 1;     // design units per screen pixel
  Vec2 offset;        // screen-pixel position of the design area's bottom-left corner
  // Computed in single precision, as every fitter in the game does.
  static DesignFit For(int screen_w, int screen_h, int base_w = kDesignWidth, int base_h = kDesignHeight);
  Vec2 ScreenToDesign(Vec2 px) const { return {(px.x - offset.x) * zoom, (px.y - offset.y) * zoom}; }
  Vec2 DesignToScreen(Vec2 d) const { return {d.x / zoom + offset.x, d.y / zoom + offset.y}; }
};

// The size of one engine's screen in pixels.
struct ScreenSize {
  int width = kDesignWidth;
  int height = kDesignHeight;
};

// The current engine's screen.
class Screen {
 public:
  static int width();
  static int height();
  static void SetSize(int w, int h);
  static DesignFit Fit() { return DesignFit::For(width(), height()); }
};

}  // namespace brivo
