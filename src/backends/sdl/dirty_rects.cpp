/*
 * Collects the drawn areas as a short list of half-open pixel boxes and cuts boxes around holes.
 * Both Add overloads end in Put, which merges a new box with those already held, so the list stays
 * bounded. Nothing is clipped to the output until Within is called.
 */
#include "backends/sdl/dirty_rects.h"

#include <algorithm>
#include <cmath>

namespace brivo::sdl {

void AppendOutside(const PixelBox& box, const PixelBox& hole, std::vector<PixelBox>& out) {
  // The overlap of box and hole. For a 10x10 box at 0,0 and a 4x4 hole at 2,3 it spans x 2 to 6
  // and y 3 to 7, leaving bands 3 high above and below and sides 2 and 4 wide.
  const int x0 = std::max(box.x, hole.x), y0 = std::max(box.y, hole.y);
  const int x1 = std::min(box.x + box.w, hole.x + hole.w), y1 = std::min(box.y + box.h, hole.y + hole.h);
  if (box.w <= 0 || box.h <= 0) return;
  // No overlap, which includes an empty hole: the box stays whole.
  if (x1 <= x0 || y1 <= y0) {
    out.push_back(box);
    return;
  }
  // Full-width bands above and below, then the sides between them.
  if (y0 > box.y) out.push_back({box.x, box.y, box.w, y0 - box.y});
  if (box.y + box.h > y1) out.push_back({box.x, y1, box.w, box.y + box.h - y1});
  if (x0 > box.x) out.push_back({box.x, y0, x0 - box.x, y1 - y0});
  if (box.x + box.w > x1) out.push_back({x1, y0, box.x + box.w - x1, y1 - y0});
}

void DirtyRects::Add(float x0, float y0, float x1, float y1) {
  if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))) {
    // Nothing sensible to bound: the whole output.
    x0 = y0 = -1e9f;
    x1 = y1 = 1e9f;
  }
  // Clamped before the cast, since converting a double outside the range of long is undefined. The
  // limit also leaves room for the margin in a 32-bit long.
  auto clampl = [](double v) { return static_cast<long>(std::clamp(v, -1e9, 1e9)); };
  // Corners may come in either order. With the margin of 2, x from 1.2 to 3.5 becomes -1 to 6.
  Box b{clampl(std::floor(std::min(x0, x1))) - kMargin, clampl(std::floor(std::min(y0, y1))) - kMargin,
        clampl(std::ceil(std::max(x0, x1))) + kMargin, clampl(std::ceil(std::max(y0, y1))) + kMargin};
  Put(b);
}

void DirtyRects::Add(const DirtyRects& other) {
  for (const Box& b : other.boxes_) Put(b);
}

void DirtyRects::Put(Box b) {
  auto area = [](const Box& r) { return static_cast<double>(r.x1 - r.x0) * static_cast<double>(r.y1 - r.y0); };
  // Taken into a box it mostly overlaps or continues; the grown box may then reach others.
  for (size_t i = 0; i < boxes_.size();) {
    const Box& o = boxes_[i];
    Box u{std::min(b.x0, o.x0), std::min(b.y0, o.y0), std::max(b.x1, o.x1), std::max(b.y1, o.y1)};
    // Merges when the union covers no more than both areas added up. Two 10x10 boxes side by side
    // give 200 against 200 and merge; with a gap of one pixel the union is 210 and they stay
    // apart.
    if (area(u) <= area(b) + area(o)) {
      b = u;
      boxes_.erase(boxes_.begin() + static_cast<long>(i));
      // Starts over because boxes already passed may now qualify. Each merge removes one box, so
      // the loop ends.
      i = 0;
    } else {
      i++;
    }
  }
  boxes_.push_back(b);
  // One box too many collapses the list to a single bounding box, which may cover much that was
  // not drawn.
  if (boxes_.size() > kMaxBoxes) {
    Box all = boxes_.front();
    for (const Box& o : boxes_)
      all = {std::min(all.x0, o.x0), std::min(all.y0, o.y0), std::max(all.x1, o.x1), std::max(all.y1, o.y1)};
    boxes_.assign(1, all);
  }
}

bool DirtyRects::Meets(const DirtyRects& other) const {
  for (const Box& a : boxes_)
    for (const Box& b : other.boxes_)
      if (a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1) return true;
  return false;
}

std::vector<PixelBox> DirtyRects::Within(int w, int h) const {
  std::vector<PixelBox> out;
  for (const Box& b : boxes_) {
    const long x0 = std::max(0L, b.x0), y0 = std::max(0L, b.y0);
    const long x1 = std::min(static_cast<long>(w), b.x1), y1 = std::min(static_cast<long>(h), b.y1);
    // Boxes wholly outside the output are dropped. Those returned can still overlap each other.
    if (x1 > x0 && y1 > y0)
      out.push_back({static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)});
  }
  return out;
}

}  // namespace brivo::sdl
