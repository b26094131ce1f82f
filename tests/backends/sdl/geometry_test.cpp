// The renderer's pixel geometry without SDL.
#include "backends/sdl/geometry.h"

#include <gtest/gtest.h>

namespace brivo::sdl {
namespace {

// Checks the arithmetic that turns design-space shapes into pixels, with no window or renderer.
// Expected values are worked out by hand, except for the polyline, whose triangles are probed with
// points inside and outside the line, so the test does not depend on how it is cut up. Four-corner
// shapes run bottom-left, bottom-right, top-right, top-left, in pixels with y down.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  auto cross = [](Vec2 o, Vec2 u, Vec2 v) { return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x); };
  // Each value tells on which side of one edge p lies. Inside, the signs agree whichever way the
  // triangle winds; a zero means on the edge's line and never rules the point out.
  float d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
  bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

bool Covered(Vec2 p, const std::vector<Vec2>& v, const std::vector<int>& idx) {
  for (size_t i = 0; i + 2 < idx.size(); i += 3)
    if (InTriangle(p, v[idx[i]], v[idx[i + 1]], v[idx[i + 2]])) return true;
  return false;
}

TEST(PixelMap, DesignSpaceIsFittedAndFlipped) {
  PixelMap m = PixelMap::For(1024, 768);  // zoom 1.875, 96 pixels of bar above and below
  // The picture is 1080 / 1.875 = 576 pixels high, so design y 0 lands at 96 + 576 = 672 and y
  // 1080 at 96.
  EXPECT_EQ(m.ToPixels({0, 0}), (Vec2{0, 672}));
  EXPECT_EQ(m.ToPixels({1920, 1080}), (Vec2{1024, 96}));
  EXPECT_FLOAT_EQ(m.Length(60), 32);
  // Here the height sets the zoom, 1, and the bars stand at the sides: (2400 - 1920) / 2 = 240.
  PixelMap wide = PixelMap::For(2400, 1080);
  EXPECT_EQ(wide.ToPixels({0, 1080}), (Vec2{240, 0}));
}

TEST(FitAspect, ShrinksTheLongerSideAboutTheCentre) {
  Vec2 c[4] = {{0, 100}, {100, 100}, {100, 0}, {0, 0}};  // 100 x 100, pixel space
  // A width of 100 at aspect 2 leaves a height of 50, centred from 25 to 75; aspect 0.5 below does
  // the same to the width.
  FitAspect(c, 2.0f);
  EXPECT_EQ(c[0], (Vec2{0, 75}));
  EXPECT_EQ(c[2], (Vec2{100, 25}));
  Vec2 d[4] = {{0, 100}, {100, 100}, {100, 0}, {0, 0}};
  FitAspect(d, 0.5f);
  EXPECT_EQ(d[0], (Vec2{25, 100}));
  EXPECT_EQ(d[2], (Vec2{75, 0}));
}

TEST(AxisAligned, RecognisesMirrorsAndRejectsRotation) {
  struct Case {
    Vec2 c[4];
    bool aligned, flip_h, flip_v;
  } cases[] = {
      {{{10, 50}, {30, 50}, {30, 20}, {10, 20}}, true, false, false},
      {{{30, 50}, {10, 50}, {10, 20}, {30, 20}}, true, true, false},
      {{{10, 20}, {30, 20}, {30, 50}, {10, 50}}, true, false, true},
      {{{10, 50}, {10, 30}, {40, 30}, {40, 50}}, false, false, false},  // a quarter turn
      {{{10, 50}, {30, 45}, {35, 20}, {15, 25}}, false, false, false},
  };
  for (auto& k : cases) {
    AxisBox b;
    ASSERT_EQ(AxisAligned(k.c, &b), k.aligned);
    // The box is read only after a true result. The aligned rows all describe the same 20 x 30 box
    // at (10, 20), so just the flips differ.
    if (!k.aligned) continue;
    EXPECT_EQ(b.flip_h, k.flip_h);
    EXPECT_EQ(b.flip_v, k.flip_v);
    EXPECT_FLOAT_EQ(b.x, 10);
    EXPECT_FLOAT_EQ(b.y, 20);
    EXPECT_FLOAT_EQ(b.w, 20);
    EXPECT_FLOAT_EQ(b.h, 30);
  }
}

TEST(TessellatePolyline, CoversThePathAndRoundsTheJoins) {
  std::vector<Vec2> v;
  std::vector<int> idx;
  TessellatePolyline({{0, 0}, {100, 0}, {100, 100}}, 10, v, idx);
  ASSERT_EQ(idx.size() % 3, 0u);
  // The 10 is half the line's width: (50, 9) is in and (50, 11) out. At the corner (106, -6) is
  // about 8.5 from the joint and in, while (109, -9) is about 12.7 away and out, which a square
  // join would cover.
  for (Vec2 p : {Vec2{50, 0}, Vec2{50, 9}, Vec2{100, 50}, Vec2{109, 50}, Vec2{106, -6}, Vec2{-9, 0},
                 Vec2{100, 109}})
    EXPECT_TRUE(Covered(p, v, idx)) << p.ToString();
  for (Vec2 p : {Vec2{50, 11}, Vec2{109, -9}, Vec2{-11, 0}, Vec2{89, 50}})
    EXPECT_FALSE(Covered(p, v, idx)) << p.ToString();
  v.clear();
  idx.clear();
  TessellatePolyline({{5, 5}}, 4, v, idx);  // a single point is a dot
  EXPECT_TRUE(Covered({7, 5}, v, idx));
  v.clear();
  idx.clear();
  TessellatePolyline({{5, 5}, {5, 5}}, 0, v, idx);
  EXPECT_TRUE(idx.empty());
}

TEST(CircleSegments, MoreForLargerCirclesWithinBounds) {
  EXPECT_EQ(CircleSegments(0.1f), 6);
  EXPECT_LE(CircleSegments(4), CircleSegments(40));
  EXPECT_EQ(CircleSegments(10000), 64);
}

TEST(PlaceBlock, AlignsInsideTheRectangle) {
  const Vec2 r[4] = {{0, 100}, {200, 100}, {200, 0}, {0, 0}};  // 200 x 100, y down
  struct Case {
    int align, valign;
    Vec2 bottom_left;
  } cases[] = {{0, 0, {0, 20}}, {1, 1, {80, 60}}, {2, 2, {160, 100}}, {2, 0, {160, 20}}};
  for (auto& c : cases) {
    Vec2 out[4];
    // Centred, the 40 x 20 block starts at (200 - 40) / 2 = 80 and its bottom edge is at 40 + 20 =
    // 60. The opposite corner lies 20 higher, hence the minus with y down.
    PlaceBlock(r, 40, 20, c.align, c.valign, {0, 0}, out);
    EXPECT_EQ(out[0], c.bottom_left) << c.align << "/" << c.valign;
    EXPECT_EQ(out[2], (c.bottom_left + Vec2{40, -20}));
  }
}

}  // namespace
}  // namespace brivo::sdl
