#pragma once
// Pixel geometry of the renderer, free of SDL so it can be tested on its own. Pixel space
// here is SDL's: origin top-left, y down.
#include <vector>

#include "engine/math.h"
#include "engine/screen.h"

namespace brivo::sdl {

// Design space (y up, fitted by DesignFit) to output pixels (y down).
struct PixelMap {
  DesignFit fit;
  int width = 0, height = 0;

  static PixelMap For(int w, int h) { return {DesignFit::For(w, h), w, h}; }
  Vec2 ToPixels(Vec2 d) const {
    Vec2 s = fit.DesignToScreen(d);
    return {s.x, static_cast<float>(height) - s.y};
  }
  float Length(float design_units) const { return design_units / fit.zoom; }
};

// The corners of a rectangle (bottom-left, bottom-right, top-right, top-left) shrunk about
// its centre to the given width / height ratio, as a picture with a preserved aspect.
void FitAspect(Vec2 corners[4], float aspect);

// True when the quad is an unrotated rectangle in pixel space; gives its box and whether
// it is mirrored horizontally or vertically.
struct AxisBox {
  float x = 0, y = 0, w = 0, h = 0;
  bool flip_h = false, flip_v = false;
};
bool AxisAligned(const Vec2 corners[4], AxisBox* box);

// True when the quad is a rectangle turned by a quarter (its bottom edge upright). Gives the
// unturned box about the same centre, the clockwise angle (90 or 270 degrees, y down) and
// whether the picture must be flipped vertically before turning, as SDL_RenderCopyEx takes
// them.
bool QuarterTurned(const Vec2 corners[4], AxisBox* box, double* angle);

// A polyline of a given half width as triangles: one quad per segment and a round fan at
// every point (joins and both ends). Appends to verts / indices.
void TessellatePolyline(const std::vector<Vec2>& points, float half_width, std::vector<Vec2>& verts,
                        std::vector<int>& indices);
// Segments of a round fan of this radius so that the chord error stays under half a pixel.
int CircleSegments(float radius);

// Where a tw x th block of text goes inside a rectangle, by alignment (0 left/top,
// 1 centre/middle, 2 right/bottom). Out: the block's corners in the rectangle's order.
// `offset` moves the block in the rectangle's own axes (x right, y up), in pixels.
void PlaceBlock(const Vec2 rect[4], float tw, float th, int align, int valign, Vec2 offset,
                Vec2 out[4]);
float EdgeLength(Vec2 a, Vec2 b);
// The unit vector from a to b, or `fallback` when they coincide.
Vec2 UnitAxis(Vec2 a, Vec2 b, Vec2 fallback);

}  // namespace brivo::sdl
