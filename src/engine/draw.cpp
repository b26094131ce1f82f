/*
 * Turns the active object tree into a flat list of draw commands, and finds which object a pointer
 * lands on. Walk goes depth first from each root, handing opacity down as a value and squeezes as
 * a shared stack; an object's own commands come before its children's, so later commands lie on
 * top. Picking goes through the tree backwards, so the graphic drawn last is tested first. Both
 * sides take an object's rectangle from its size and pivot.
 */
#include "engine/draw.h"

#include <cmath>
#include <optional>
#include <sstream>

#include "engine/engine_context.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/scene_manager.h"
#include "engine/touch_answer.h"
#include "engine/widgets.h"

namespace brivo {

// The pivot is the local origin, so the rectangle starts at minus size times pivot: size 100 by 40
// with pivot (0.5, 0) spans x -50 to 50 and y 0 to 40. Each corner is transformed on its own, so a
// turned object gives a turned quad.
void ObjectCorners(const SceneObject& o, Vec2 out[4]) {
  float x0 = -o.size.x * o.pivot.x, y0 = -o.size.y * o.pivot.y;
  float x1 = x0 + o.size.x, y1 = y0 + o.size.y;
  const Vec3 local[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  for (int i = 0; i < 4; i++) out[i] = o.TransformPoint(local[i]).xy();
}

// Brings the point into the object's local space, so a plain range check also holds for a turned
// or scaled object. Points on the edge count as inside; an object with no width or height is never
// hit.
bool ContainsPoint(const SceneObject& o, Vec2 d) {
  if (o.size.x <= 0 || o.size.y <= 0) return false;
  Vec3 local = o.InverseTransformPoint({d.x, d.y, 0});
  float x0 = -o.size.x * o.pivot.x, y0 = -o.size.y * o.pivot.y;
  return local.x >= x0 && local.x <= x0 + o.size.x && local.y >= y0 && local.y <= y0 + o.size.y;
}

namespace {

float ScaleOf(const SceneObject& o) {
  Vec3 s = o.lossyScale();
  return std::fabs(s.y);
}

// A pressed or wobbling object and everything on it, scaled and turned about its centre.
struct Squeeze {
  Vec2 centre;
  float scale, cos, sin;
  // Scales the offset from the centre, then turns it. With centre (10, 10), scale 0.5 and a
  // quarter turn, (14, 10) has offset (4, 0), halved to (2, 0), turned to (0, 2), and lands on
  // (10, 12).
  Vec2 Apply(Vec2 p) const {
    Vec2 d = (p - centre) * scale;
    return {centre.x + d.x * cos - d.y * sin, centre.y + d.x * sin + d.y * cos};
  }
};

void ApplySqueezes(const std::vector<Squeeze>& sq, DrawCommand& cmd) {
  // Each centre was measured without any squeeze, so an outer one must act on the result of the
  // inner ones; the reverse order would turn an inner object about a centre that has already
  // moved.
  for (size_t i = sq.size(); i-- > 0;) {  // innermost first
    const Squeeze& s = sq[i];
    for (Vec2& c : cmd.corners) c = s.Apply(c);
    for (Vec2& p : cmd.points) p = s.Apply(p);
    // Lengths have no position, so they take just the scale; nested scales multiply, so 0.9 inside
    // 0.5 draws a font of 20 at 9.
    cmd.font_size *= s.scale;
    cmd.outline *= s.scale;
    cmd.thickness *= s.scale;
  }
}

void Walk(const SceneObject& o, float alpha, std::vector<DrawCommand>& out, std::vector<Squeeze>& sq,
          const TouchAnswer* touch);

void Walk(const SceneObject& o, float alpha, std::vector<DrawCommand>& out) {
  std::vector<Squeeze> sq;
  EngineContext* e = EngineContext::CurrentOrNull();
  const TouchAnswer* touch = e ? &TouchAnswer::Of(*e) : nullptr;
  Walk(o, alpha, out, sq, touch && touch->Any() ? touch : nullptr);
}

// A widget's colour at the opacity it is drawn with; none once it is transparent.
std::optional<Color> Drawn(Color col, float alpha) {
  col.a *= alpha;
  if (col.a <= 0) return std::nullopt;
  return col;
}

// What each kind of widget draws; cmd holds the object and its corners.
void AddImage(const Image& img, DrawCommand cmd, float alpha, std::vector<DrawCommand>& out) {
  std::optional<Color> col = Drawn(img.EffectiveColor(), alpha);
  if (!col) return;
  cmd.kind = img.sprite ? DrawCommand::Kind::Image : DrawCommand::Kind::Rect;
  cmd.sprite = img.sprite;
  cmd.color = *col;
  cmd.preserve_aspect = img.preserveAspect;
  out.push_back(std::move(cmd));
}

void AddText(const Text& txt, DrawCommand cmd, float alpha, std::vector<DrawCommand>& out) {
  std::optional<Color> col = Drawn(txt.EffectiveColor(), alpha);
  if (!col || txt.text.empty()) return;
  const SceneObject& o = *cmd.object;
  cmd.kind = DrawCommand::Kind::Text;
  cmd.color = *col;
  cmd.text = txt.text;
  cmd.font_size = txt.fontSize * ScaleOf(o);
  cmd.align = static_cast<int>(txt.align);
  cmd.valign = static_cast<int>(txt.valign);
  cmd.wrap = txt.wrap;
  cmd.bold = txt.bold;
  cmd.outline = txt.outline * ScaleOf(o);
  out.push_back(std::move(cmd));
}

void AddTextInput(const TextInput& in, DrawCommand cmd, float alpha, std::vector<DrawCommand>& out) {
  // Unlike Text, an empty or transparent input still gives a command, so the caret flag still
  // reaches the renderer.
  cmd.kind = DrawCommand::Kind::Text;
  cmd.color = in.color.WithAlpha(in.color.a * alpha);
  cmd.text = in.text;
  cmd.font_size = in.fontSize * ScaleOf(*cmd.object);
  cmd.caret = in.focused();
  cmd.wrap = false;
  out.push_back(std::move(cmd));
}

void AddProgressBar(const ProgressBar& bar, const DrawCommand& cmd, float alpha, std::vector<DrawCommand>& out) {
  DrawCommand back = cmd;
  back.kind = DrawCommand::Kind::Rect;
  back.color = bar.backColor.WithAlpha(bar.backColor.a * alpha);
  out.push_back(back);
  float v = std::clamp(bar.value, 0.0f, 1.0f);
  DrawCommand fill = cmd;
  fill.kind = DrawCommand::Kind::Rect;
  fill.color = bar.fillColor.WithAlpha(bar.fillColor.a * alpha);
  // The fill's right edge slides along the bottom and top edges, so it also fits a turned bar.
  // With corners from x 0 to 200 and a value of 0.25 it ends at x 50; a value of 0 or less leaves
  // just the background.
  fill.corners[1] = cmd.corners[0] + (cmd.corners[1] - cmd.corners[0]) * v;
  fill.corners[2] = cmd.corners[3] + (cmd.corners[2] - cmd.corners[3]) * v;
  if (v > 0) out.push_back(fill);
}

void AddPolyline(const Polyline& line, DrawCommand cmd, float alpha, std::vector<DrawCommand>& out) {
  std::optional<Color> col = Drawn(line.EffectiveColor(), alpha);
  if (!col || line.points.empty()) return;
  const SceneObject& o = *cmd.object;
  cmd.kind = DrawCommand::Kind::Line;
  cmd.color = *col;
  cmd.thickness = line.thickness * ScaleOf(o);
  cmd.points.reserve(line.points.size());
  for (Vec2 p : line.points) cmd.points.push_back(o.TransformPoint({p.x, p.y, 0}).xy());
  out.push_back(std::move(cmd));
}

void AddCommands(const SceneObject& o, const Component& c, float alpha, std::vector<DrawCommand>& out) {
  DrawCommand cmd;
  cmd.object = &o;
  ObjectCorners(o, cmd.corners);
  if (auto* img = dynamic_cast<const Image*>(&c))
    AddImage(*img, std::move(cmd), alpha, out);
  else if (auto* txt = dynamic_cast<const Text*>(&c))
    AddText(*txt, std::move(cmd), alpha, out);
  else if (auto* in = dynamic_cast<const TextInput*>(&c))
    AddTextInput(*in, std::move(cmd), alpha, out);
  else if (auto* bar = dynamic_cast<const ProgressBar*>(&c))
    AddProgressBar(*bar, cmd, alpha, out);
  else if (auto* line = dynamic_cast<const Polyline*>(&c))
    AddPolyline(*line, std::move(cmd), alpha, out);
}

// The object's opacity: its group's and its components' times what it sits on.
float OpacityOf(const SceneObject& o, float alpha) {
  if (auto* g = o.GetComponent<CanvasGroup>()) alpha *= g->alpha;
  for (auto& c : o.components()) alpha *= c->DrawOpacity();
  return alpha;
}

// A pressed or wobbling object is squeezed about its own centre before any squeeze of an
// object it sits on (those come after). True when one was added.
bool PushSqueeze(const SceneObject& o, const TouchAnswer* touch, std::vector<Squeeze>& sq) {
  if (!touch) return false;
  TouchAnswer::Look look = touch->LookOf(o);
  if (look.Plain()) return false;
  Vec2 c[4];
  ObjectCorners(o, c);
  float r = look.degrees * 3.14159265f / 180.0f;
  // The midpoint of opposite corners is the rectangle's centre however the pivot is set or the
  // object turned.
  sq.push_back({(c[0] + c[2]) * 0.5f, look.scale, std::cos(r), std::sin(r)});
  return true;
}

void Walk(const SceneObject& o, float alpha, std::vector<DrawCommand>& out, std::vector<Squeeze>& sq,
          const TouchAnswer* touch) {
  if (!o.activeSelf() || o.destroy_pending()) return;
  alpha = OpacityOf(o, alpha);
  if (alpha <= 0.0f) {
    // Invisible, but its children may not be drawn either: opacity only multiplies down.
    return;
  }
  const bool squeezed = PushSqueeze(o, touch, sq);
  const size_t first = out.size();
  for (auto& c : o.components())
    if (c->enabled) AddCommands(o, *c, alpha, out);
  // Must come before the children are walked: they apply the whole stack, this object's squeeze
  // included, to their own commands, and would otherwise be squeezed twice.
  if (!sq.empty())
    for (size_t i = first; i < out.size(); i++) ApplySqueezes(sq, out[i]);
  for (auto& ch : o.children()) Walk(*ch, alpha, out, sq, touch);
  // Leaves the stack as it was found, so the next sibling does not inherit this squeeze.
  if (squeezed) sq.pop_back();
}

bool TakesPointer(const SceneObject& o) {
  for (auto& c : o.components())
    if (c->enabled && c->WantsPointer()) return true;
  return false;
}

bool IsRaycastGraphic(const SceneObject& o) {
  for (auto& c : o.components()) {
    if (!c->enabled) continue;
    if (auto* img = dynamic_cast<const Image*>(c.get()); img && img->raycastTarget) return true;
    if (auto* t = dynamic_cast<const Text*>(c.get()); t && t->raycastTarget) return true;
    if (c->WantsPointer()) return true;
  }
  return false;
}

// Reverse drawing order: the last drawn, topmost graphic under the point wins.
SceneObject* PickIn(SceneObject& o, Vec2 d) {
  if (!o.activeSelf() || o.destroy_pending()) return nullptr;
  if (auto* g = o.GetComponent<CanvasGroup>(); g && !g->blocksRaycasts) return nullptr;
  // Children are drawn over their parent, so they are tried first, last child first. A child can
  // be hit outside its parent's rectangle, as that is not tested before going down.
  for (size_t i = o.ChildCount(); i-- > 0;)
    if (SceneObject* hit = PickIn(*o.Child(i), d)) return hit;
  if (IsRaycastGraphic(o) && ContainsPoint(o, d)) return &o;
  return nullptr;
}

}  // namespace

std::vector<DrawCommand> BuildDrawList(const SceneManager& scenes) {
  std::vector<DrawCommand> out;
  scenes.ForEachRoot([&](SceneObject* r) { Walk(*r, 1.0f, out); });
  return out;
}

SceneObject* PickPointerTarget(const SceneManager& scenes, Vec2 design) {
  std::vector<SceneObject*> roots;
  scenes.ForEachRoot([&](SceneObject* r) { roots.push_back(r); });
  for (size_t i = roots.size(); i-- > 0;) {
    if (SceneObject* hit = PickIn(*roots[i], design)) {
      // The graphic hit need not be the one that handles touches: with a label on a button, where
      // only the button wants the pointer, the climb starts at the label and ends at the button.
      for (SceneObject* o = hit; o; o = o->parent())
        if (TakesPointer(*o)) return o;
      return nullptr;  // a graphic without a handler swallows the touch, as a panel should
    }
  }
  return nullptr;
}

// Follows each command's raw object pointer for its path, so the list must be described while
// those objects are still alive.
std::string DescribeDrawList(const std::vector<DrawCommand>& list) {
  std::ostringstream ss;
  for (auto& c : list) {
    const char* kind = c.kind == DrawCommand::Kind::Image  ? "image"
                       : c.kind == DrawCommand::Kind::Rect ? "rect"
                       : c.kind == DrawCommand::Kind::Text ? "text"
                                                           : "line";
    ss << kind << " " << (c.object ? c.object->Path() : "?") << " at " << c.corners[0].ToString() << " to "
       << c.corners[2].ToString() << " alpha " << c.color.a;
    if (c.sprite) ss << " sprite " << c.sprite->key();
    if (!c.text.empty()) ss << " \"" << c.text << "\"";
    if (!c.points.empty()) ss << " points " << c.points.size();
    ss << "\n";
  }
  return ss.str();
}

}  // namespace brivo
