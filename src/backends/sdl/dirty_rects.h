#pragma once
// The pixel boxes a frame drew into over its cached layers. The next frame puts back only
// these from the cache instead of copying the whole screen: the rest still holds the cache.
#include <cstddef>
#include <vector>

namespace brivo::sdl {

struct PixelBox {
  int x = 0, y = 0, w = 0, h = 0;
};

// The parts of `box` outside `hole`, appended to `out`: up to four boxes, none when the hole
// holds it all.
void AppendOutside(const PixelBox& box, const PixelBox& hole, std::vector<PixelBox>& out);

class DirtyRects {
 public:
  void Clear() { boxes_.clear(); }
  // Any box in pixels; taken to whole pixels with a margin, as blits and fills round.
  void Add(float x0, float y0, float x1, float y1);
  void Add(const DirtyRects& other);  // its boxes as they are
  // The boxes, each within a w x h output; overlapping boxes are merged where that copies
  // little more than the two apart.
  std::vector<PixelBox> Within(int w, int h) const;
  bool empty() const { return boxes_.empty(); }
  // Some box of each shares a pixel (margins included).
  bool Meets(const DirtyRects& other) const;
  std::size_t size() const { return boxes_.size(); }

  // Beyond this many boxes they are taken as one around them all.
  static constexpr std::size_t kMaxBoxes = 64;
  static constexpr int kMargin = 2;

 private:
  struct Box {
    long x0, y0, x1, y1;  // half-open
  };
  void Put(Box b);
  std::vector<Box> boxes_;
};

}  // namespace brivo::sdl
