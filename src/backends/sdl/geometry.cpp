/*
 * Works on quads given as four corners, where 0 to 1 runs along the width, 0 to 3 along the height
 * and 2 lies opposite 0. It fits pictures and text blocks into such quads, recognises the ones
 * that reduce to an upright box with flips or a quarter turn, and turns polylines into triangles.
 * The functions keep no state; results go into the caller's arrays.
 */
#include "backends/sdl/geometry.h"

#include <cmath>

namespace brivo::sdl {

float EdgeLength(Vec2 a, Vec2 b) { return std::hypot(b.x - a.x, b.y - a.y); }

// An edge of 0.001 or less has no dependable direction, and dividing by its length could blow up,
// so the fallback is used.
Vec2 UnitAxis(Vec2 a, Vec2 b, Vec2 fallback) {
  float len = EdgeLength(a, b);
  return len > 1e-3f ? (b - a) * (1 / len) : fallback;
}

void FitAspect(Vec2 c[4], float aspect) {
  // Written as a negation so that NaN is turned away along with zero and negative values.
  if (!(aspect > 0)) return;
  Vec2 u = c[1] - c[0], v = c[3] - c[0];
  float w = EdgeLength(c[0], c[1]), h = EdgeLength(c[0], c[3]);
  if (w <= 0 || h <= 0) return;
  float rect_aspect = w / h;
  Vec2 origin = c[0];
  // Too wide: the width shrinks and half the surplus goes on each side. A 200x100 quad fitted to
  // aspect 1 has f = 0.5, so the origin moves 50 along the width, which becomes 100.
  if (rect_aspect > aspect) {
    float f = aspect / rect_aspect;
    origin = origin + u * ((1 - f) * 0.5f);
    u = u * f;
  } else {
    float f = rect_aspect / aspect;
    origin = origin + v * ((1 - f) * 0.5f);
    v = v * f;
  }
  // Rebuilt from the origin and two edges, so the result is a parallelogram whatever corner 2 was.
  c[0] = origin;
  c[1] = origin + u;
  c[2] = origin + u + v;
  c[3] = origin + v;
}

// Accepts a quad whose edges are level and upright to within 0.01. The box is written only on
// success.
bool AxisAligned(const Vec2 c[4], AxisBox* box) {
  constexpr float kEps = 0.01f;
  bool bottom_flat = std::fabs(c[0].y - c[1].y) < kEps && std::fabs(c[3].y - c[2].y) < kEps;
  bool sides_upright = std::fabs(c[0].x - c[3].x) < kEps && std::fabs(c[1].x - c[2].x) < kEps;
  if (!bottom_flat || !sides_upright) return false;
  box->x = std::fmin(c[0].x, c[1].x);
  box->w = std::fabs(c[1].x - c[0].x);
  box->y = std::fmin(c[0].y, c[3].y);
  box->h = std::fabs(c[0].y - c[3].y);
  box->flip_h = c[1].x < c[0].x;
  box->flip_v = c[3].y > c[0].y;  // y down: the top edge should be above the bottom one
  return true;
}

// Here the width edge runs vertically and the height edge horizontally. The box returned is the
// unturned picture around the same centre, to be rotated there by the angle: corners (10,0),
// (10,40), (30,40), (30,0) give a 40x20 box at 0,10 and 90 degrees.
bool QuarterTurned(const Vec2 c[4], AxisBox* box, double* angle) {
  constexpr float kEps = 0.01f;
  Vec2 u = c[1] - c[0], v = c[3] - c[0];
  if (std::fabs(u.x) >= kEps || std::fabs(v.y) >= kEps || std::fabs(c[2].x - c[3].x) >= kEps ||
      std::fabs(c[2].y - c[1].y) >= kEps)
    return false;
  box->w = std::fabs(u.y);
  box->h = std::fabs(v.x);
  Vec2 mid = (c[0] + c[2]) * 0.5f;
  box->x = mid.x - box->w * 0.5f;
  box->y = mid.y - box->h * 0.5f;
  box->flip_h = false;
  // Turned by 90 degrees clockwise, the picture's right points down and its up points right.
  *angle = u.y > 0 ? 90.0 : 270.0;
  float up_x = u.y > 0 ? 1.0f : -1.0f;
  // The angle already fixes where the picture's right points, so a mirrored quad shows up only as
  // a height edge running against the turned up direction.
  box->flip_v = (v.x > 0) != (up_x > 0);
  return true;
}

int CircleSegments(float r) {
  if (r <= 0.5f) return 6;
  // The step at which a chord strays half a pixel from the arc. A radius of 10 gives about 0.635
  // radians, hence 10 segments. Tiny radii returned earlier, as they could take acos out of its
  // domain.
  double step = 2 * std::acos(1.0 - 0.5 / r);
  int n = static_cast<int>(std::ceil(2 * 3.14159265358979 / step));
  return n < 6 ? 6 : n > 64 ? 64 : n;
}

void TessellatePolyline(const std::vector<Vec2>& pts, float hw, std::vector<Vec2>& verts,
                        std::vector<int>& idx) {
  if (pts.empty() || !(hw > 0)) return;
  for (size_t i = 0; i + 1 < pts.size(); i++) {
    Vec2 a = pts[i], b = pts[i + 1];
    float len = EdgeLength(a, b);
    // Repeated points have no direction to offset from. Their fans are still drawn, so a single
    // point becomes a disc.
    if (len <= 1e-6f) continue;
    Vec2 n{-(b.y - a.y) / len * hw, (b.x - a.x) / len * hw};
    // Indices count from what the buffer already holds, so several lines can share one pair of
    // arrays.
    int base = static_cast<int>(verts.size());
    verts.push_back(a + n);
    verts.push_back(b + n);
    verts.push_back(b - n);
    verts.push_back(a - n);
    for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(base + k);
  }
  // Round joins and caps: a fan at every point covers the wedge between two segments.
  int segs = CircleSegments(hw);
  for (Vec2 p : pts) {
    int centre = static_cast<int>(verts.size());
    verts.push_back(p);
    for (int s = 0; s < segs; s++) {
      float ang = static_cast<float>(s) * 2 * kPi / static_cast<float>(segs);
      verts.push_back({p.x + hw * std::cos(ang), p.y + hw * std::sin(ang)});
    }
    for (int s = 0; s < segs; s++) {
      idx.push_back(centre);
      idx.push_back(centre + 1 + s);
      // The modulo closes the circle by joining the last rim vertex to the first.
      idx.push_back(centre + 1 + (s + 1) % segs);
    }
  }
}

void PlaceBlock(const Vec2 r[4], float tw, float th, int align, int valign, Vec2 offset,
                Vec2 out[4]) {
  float w = EdgeLength(r[0], r[1]), h = EdgeLength(r[0], r[3]);
  // Unit axes of the rectangle; a degenerate one reads as upright (y down in pixels).
  Vec2 u = UnitAxis(r[0], r[1], {1, 0});
  Vec2 v = UnitAxis(r[0], r[3], {0, -1});
  // Distance along the width: with 100 available and a block of 40, align 0 gives 0, 2 gives 60
  // and other values 30. A block that is too wide gets a negative distance when centred and
  // overhangs both ends equally.
  float a = align == 0 ? 0 : align == 2 ? w - tw : (w - tw) * 0.5f;
  // Measured from corner 0 towards corner 3, so valign 0 puts the block against the corner 3 edge
  // and 2 against the corner 0 edge.
  float b = valign == 0 ? h - th : valign == 2 ? 0 : (h - th) * 0.5f;
  // The offset follows the rectangle's own axes, so it turns with the rectangle.
  a += offset.x;
  b += offset.y;
  Vec2 o = r[0] + u * a + v * b;
  out[0] = o;
  out[1] = o + u * tw;
  out[2] = o + u * tw + v * th;
  out[3] = o + v * th;
}

}  // namespace brivo::sdl
