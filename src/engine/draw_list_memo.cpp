/*
 * Tells whether a frame would repeat the last one drawn. Keep stores the list with each picture's
 * version at that time, Changed holds a new list against both, and Forget makes the next Changed
 * return true.
 */
#include "engine/draw_list_memo.h"

#include <utility>

namespace brivo {

bool SameDrawing(const DrawCommand& a, const DrawCommand& b, uint64_t b_version) {
  // The same sprite pointer is not enough: its pixels can change in place, so its version now is
  // compared with the one noted when b was drawn.
  if (a.kind != b.kind || a.sprite != b.sprite || (a.sprite && a.sprite->version() != b_version)) return false;
  for (int i = 0; i < 4; i++)
    if (!(a.corners[i] == b.corners[i])) return false;
  return a.color == b.color && a.preserve_aspect == b.preserve_aspect && a.text == b.text &&
         a.font_size == b.font_size && a.align == b.align && a.valign == b.valign && a.wrap == b.wrap &&
         a.bold == b.bold && a.outline == b.outline && a.caret == b.caret && a.points == b.points &&
         a.thickness == b.thickness;
}

bool DrawListMemo::Changed(const std::vector<DrawCommand>& list, int width, int height) const {
  if (!kept_ || width != width_ || height != height_ || list.size() != last_.size()) return true;
  // The sizes are equal by now, so i is also valid in last_ and versions_.
  for (size_t i = 0; i < list.size(); i++)
    if (!SameDrawing(list[i], last_[i], versions_[i])) return true;
  return false;
}

void DrawListMemo::Keep(std::vector<DrawCommand> list, int width, int height) {
  last_ = std::move(list);
  versions_.resize(last_.size());
  for (size_t i = 0; i < last_.size(); i++) versions_[i] = last_[i].sprite ? last_[i].sprite->version() : 0;
  width_ = width;
  height_ = height;
  kept_ = true;
}

void DrawListMemo::Forget() {
  last_.clear();
  versions_.clear();
  kept_ = false;
}

}  // namespace brivo
