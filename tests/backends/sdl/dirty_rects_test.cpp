// The boxes a frame puts back from its cache: every pixel drawn must lie in one of them,
// or the next frame shows a stale picture there.
#include "backends/sdl/dirty_rects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace brivo::sdl {
namespace {

// Checks two pieces of pixel-box arithmetic by brute force over small tables. DirtyRects gathers
// drawn boxes with Add, corners in fractions of a pixel, and Within returns whole-pixel boxes
// clipped to an output size; both the number left after merging and the cover of every drawn pixel
// are pinned. AppendOutside adds to a vector the parts of one box that another leaves bare, and is
// checked by counting how many parts hold each pixel. Boxes are half-open throughout: x + w and y
// + h are the first column and row outside.
struct Drawn {
  float x0, y0, x1, y1;
};

// A box at x 10 with w 5 holds columns 10 to 14, so two boxes side by side share no pixel. An
// empty list covers nothing.
bool Covered(const std::vector<PixelBox>& boxes, int x, int y) {
  for (const PixelBox& b : boxes)
    if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) return true;
  return false;
}

TEST(DirtyRects, EveryDrawnPixelInsideTheOutputIsCoveredAndBoxesMergeOnlyWhenCheap) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::string what;
    std::vector<Drawn> drawn;
    size_t boxes;  // after merging
  } cases[] = {
      {"one box at fractional edges", {{10.2f, 20.7f, 30.1f, 40.0f}}, 1},
      {"corners given the wrong way round", {{30.1f, 40.0f, 10.2f, 20.7f}}, 1},
      {"two boxes mostly overlapping become one", {{0, 0, 100, 100}, {10, 10, 110, 110}}, 1},
      {"a strip continued by another", {{0, 0, 50, 10}, {50, 0, 100, 10}}, 1},
      {"far apart stay apart", {{0, 0, 20, 20}, {150, 150, 170, 170}}, 2},
      {"an L stays two: one box would copy the empty corner", {{0, 0, 190, 20}, {170, 0, 190, 190}}, 2},
      {"a third box joining two merged ones", {{0, 0, 40, 40}, {100, 0, 140, 40}, {20, 0, 120, 40}}, 1},
      {"partly outside the output is clipped", {{-30, -30, 20, 20}, {180, 180, 260, 260}}, 2},
      {"wholly outside is dropped", {{500, 500, 600, 600}}, 0},
      {"nothing to bound covers the whole output", {{kNaN, 0, 10, 10}}, 1},
  };
  constexpr int kW = 200, kH = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DirtyRects d;
    for (const Drawn& b : c.drawn) d.Add(b.x0, b.y0, b.x1, b.y1);
    const std::vector<PixelBox> boxes = d.Within(kW, kH);
    // The count is needed beside the cover check, which one box over the whole output would always
    // pass. The two overlapping squares hold 20,000 pixels apart but 12,100 as one box; the arms
    // of the L hold 7,600 apart but 36,100 as one, so they stay two.
    EXPECT_EQ(boxes.size(), c.boxes);
    for (const PixelBox& b : boxes) {
      EXPECT_GE(b.x, 0);
      EXPECT_GE(b.y, 0);
      EXPECT_LE(b.x + b.w, kW);
      EXPECT_LE(b.y + b.h, kH);
    }
    // Every pixel the box touches (rounded outwards) inside the output.
    for (const Drawn& b : c.drawn) {
      // NaN gives no range to loop over and must not be cast to int. As this case expects a single
      // box, finding two opposite corners of the output in it proves that it covers everything.
      if (std::isnan(b.x0)) {
        EXPECT_TRUE(Covered(boxes, 0, 0) && Covered(boxes, kW - 1, kH - 1));
        continue;
      }
      // Edges 10.2 and 30.1 touch columns 10 to 30: floor gives 10 and ceil gives 31, the excluded
      // end. The min and max put swapped corners in order, and for a box wholly outside the clamps
      // leave an empty loop (500 up to 200).
      const int x0 = std::max(0, static_cast<int>(std::floor(std::min(b.x0, b.x1))));
      const int y0 = std::max(0, static_cast<int>(std::floor(std::min(b.y0, b.y1))));
      const int x1 = std::min(kW, static_cast<int>(std::ceil(std::max(b.x0, b.x1))));
      const int y1 = std::min(kH, static_cast<int>(std::ceil(std::max(b.y0, b.y1))));
      for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) ASSERT_TRUE(Covered(boxes, x, y)) << x << "," << y;
    }
  }
}

TEST(DirtyRects, ManyScatteredBoxesBecomeOneAroundThemAll) {
  DirtyRects d;
  // The <= adds one box more than kMaxBoxes. Neighbours are too far apart to merge cheaply: two of
  // them hold 50 pixels, a box around both 65 x 5 = 325.
  for (size_t i = 0; i <= DirtyRects::kMaxBoxes; i++) {
    const float x = static_cast<float>(i % 16) * 60, y = static_cast<float>(i / 16) * 60;
    d.Add(x, y, x + 5, y + 5);
  }
  const std::vector<PixelBox> boxes = d.Within(2000, 2000);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(Covered(boxes, 0, 0));
  // Pixel (904, 244) is the right edge of grid column 15 and the bottom edge of row 4, so the one
  // box must reach at least 905 x 245 from the origin.
  EXPECT_TRUE(Covered(boxes, 15 * 60 + 4, 4 * 60 + 4));
}


// What is put back around an opaque picture about to be drawn: every pixel of the box the
// picture leaves bare exactly once, none under it.
TEST(DirtyRects, OutsideAHoleIsEveryBarePixelOnce) {
  struct Case {
    const char* what;
    PixelBox box, hole;
    size_t parts;
  } cases[] = {
      {"hole inside: a frame of four", {10, 10, 100, 80}, {20, 30, 50, 20}, 4},
      {"hole holds the box", {10, 10, 20, 20}, {0, 0, 100, 100}, 0},
      {"the same box", {10, 10, 20, 20}, {10, 10, 20, 20}, 0},
      {"apart", {0, 0, 10, 10}, {50, 50, 10, 10}, 1},
      {"edges touching only", {0, 0, 10, 10}, {10, 0, 10, 10}, 1},
      {"over the left edge", {10, 10, 40, 40}, {0, 20, 20, 10}, 3},
      {"a band across", {10, 10, 40, 40}, {0, 20, 100, 10}, 2},
      {"a corner", {10, 10, 40, 40}, {30, 30, 40, 40}, 2},
      {"the margin around a picture", {98, 48, 204, 104}, {100, 50, 200, 100}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh for each case, because AppendOutside adds to what the vector already holds.
    std::vector<PixelBox> out;
    AppendOutside(c.box, c.hole, out);
    EXPECT_EQ(out.size(), c.parts);
    // The largest box in the table ends at column 302 and row 152, so the scan also sees parts
    // that stick out of their box.
    for (int y = -5; y < 320; y++)
      for (int x = -5; x < 320; x++) {
        int times = 0;
        for (const PixelBox& b : out) times += x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h;
        const bool in_box = x >= c.box.x && x < c.box.x + c.box.w && y >= c.box.y && y < c.box.y + c.box.h;
        const bool in_hole = x >= c.hole.x && x < c.hole.x + c.hole.w && y >= c.hole.y && y < c.hole.y + c.hole.h;
        // Counting finds overlaps as well as gaps: a pixel in two parts gives 2 and fails.
        ASSERT_EQ(times, in_box && !in_hole ? 1 : 0) << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace brivo::sdl
