#pragma once
// The draw list: what the renderer draws this frame, in order, in design space
// (origin bottom-left, y up). Built by walking the active tree in sibling order;
// canvas-group opacity multiplies down the tree. Tests read it as text.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/math.h"

namespace brivo {

class SceneObject;

struct DrawCommand {
  enum class Kind { Image, Rect, Text, Line };
  Kind kind = Kind::Image;
  const SceneObject* object = nullptr;
  Vec2 corners[4];  // bottom-left, bottom-right, top-right, top-left of the rectangle
  Color color;      // opacity of the groups above already multiplied in
  std::shared_ptr<Sprite> sprite;  // Image; null draws a plain rectangle
  bool preserve_aspect = false;
  // Text
  std::string text;
  float font_size = 0;  // design units, scaled with the object
  int align = 1, valign = 1;
  bool wrap = true, bold = false;
  float outline = 0;
  bool caret = false;
  // Line: points in design space
  std::vector<Vec2> points;
  float thickness = 0;
};

class SceneManager;

// What the scenes of one engine show, in drawing order.
std::vector<DrawCommand> BuildDrawList(const SceneManager& scenes);
// One line per command, for tests and the headless log.
std::string DescribeDrawList(const std::vector<DrawCommand>& list);

// The topmost object under a design point that takes pointer input: the object whose
// graphic is hit, or the nearest ancestor with a component that wants the pointer.
SceneObject* PickPointerTarget(const SceneManager& scenes, Vec2 design);

// Rectangle corners of an object in design space.
void ObjectCorners(const SceneObject& o, Vec2 out[4]);
bool ContainsPoint(const SceneObject& o, Vec2 design);

}  // namespace brivo
