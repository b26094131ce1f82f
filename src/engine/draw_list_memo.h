#pragma once
// The last draw list a backend drew, to tell whether a new frame would look any different.
// A backend whose output keeps its last picture on show (the browser's canvas) draws nothing
// for a frame that would only repeat it: a screen waiting for a touch then costs the device
// next to nothing.
//   if (memo.Changed(list, w, h)) { draw and present list; memo.Keep(std::move(list), w, h); }
#include <cstdint>
#include <vector>

#include "engine/draw.h"

namespace brivo {

class DrawListMemo {
 public:
  // True when drawing `list` into a w x h output could show anything other than the list
  // kept last: nothing kept yet, another size, a command added, gone or changed in what it
  // draws, or a picture in it with new pixels since (a video frame).
  bool Changed(const std::vector<DrawCommand>& list, int width, int height) const;
  // The list just drawn into a w x h output.
  void Keep(std::vector<DrawCommand> list, int width, int height);
  // The output lost its picture (or was drawn by someone else): the next frame is drawn.
  void Forget();

 private:
  std::vector<DrawCommand> last_;
  std::vector<uint64_t> versions_;  // each command's picture version when it was drawn
  int width_ = 0, height_ = 0;
  bool kept_ = false;
};

// Whether two commands draw the same (the object they come from aside), `b_version` being
// the version b's picture had when b was drawn.
bool SameDrawing(const DrawCommand& a, const DrawCommand& b, uint64_t b_version);

}  // namespace brivo
