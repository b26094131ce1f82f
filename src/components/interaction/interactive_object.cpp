/*
 * Carries an item from press to drop and on to its target. A press starts a drag, Update() moves
 * the item with the pointer, and the release looks for a target that accepts it. The item then
 * lands at once or glides there, and both ways end in LandOnTarget(), which attaches it and
 * reports to the screen. A glide back to the base pose uses the same path with a null target.
 */
#include "components/interaction/interactive_object.h"

#include <cmath>
#include <limits>

#include "engine/engine_context.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/widgets.h"

namespace brivo {

// ---- TargetObject -------------------------------------------------------------------

SceneObject* TargetObject::Container() const {
  // Direct child only: a "Container" deeper down belongs to something else.
  for (auto& ch : object().children())
    if (ch->name() == "Container") return ch.get();
  return nullptr;
}

bool TargetObject::IsFull() const {
  SceneObject* container = Container();
  if (!container) {
    Log::Info("Can't find target container!!!");
    return true;
  }
  // Compared as signed 64-bit, so a capacity of zero or below is full even with no children. With
  // the default of 1, the first child fills the target.
  return static_cast<int64_t>(container->ChildCount()) >= Capacity;
}

// ---- InteractiveObject --------------------------------------------------------------

namespace {
// Truncates toward zero like a cast, but without leaving the int32 range.
int32_t TruncateToInt32(float v) {
  // NaN and out-of-range values are caught first because casting them to an integer is undefined
  // behaviour. In range, 2.9 gives 2 and -2.9 gives -2.
  if (std::isnan(v)) return 0;
  constexpr float kMax = 2147483520.0f;  // largest float below 2^31
  if (v >= kMax) return std::numeric_limits<int32_t>::max();
  if (v <= -kMax) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}
}  // namespace

void InteractiveObject::Start() {
  SceneObject& o = object();
  if (!o.is_rect) Log::Error("InteractiveObject needs a layout rectangle: ", ToString());
  // The landing radius is fixed here: a height of 120 and a SnapDistance of 0.5 give 60. Later
  // changes to the size or to SnapDistance do not alter it.
  snap_pixels = TruncateToInt32(o.size.y * SnapDistance);
  base_start_position = o.position();
  base_start_angles = o.localRotation;
}

void InteractiveObject::MoveUnderItemsParent() {
  // Without a screen there is nowhere to go back to: the item stays under its parent.
  if (!spriteGame) return;
  SceneObject* parent = spriteGame->InteractiveObjectsParent.get();
  if (!parent) {
    Log::Error("InteractiveObjectsParent is not set on ", spriteGame->ToString());
    return;
  }
  object().SetParent(parent, true);
}

// An item that cannot be dragged only reports the touch. One that sits on a target and may not be
// removed ignores the press without any report.
void InteractiveObject::OnPointerDown(const PointerEvent&) {
  if (!AllowDragging) {
    if (spriteGame) spriteGame->OnObjectTouched(&object(), ID, Group);
    return;
  }
  if (base_object) {
    if (!AllowRemoving) return;
    // Leaving the container lowers its child count, which frees the place for another item.
    MoveUnderItemsParent();
  }
  // Keeps the distance from the camera at the moment of the press, so Update() can pick the point
  // equally far along the pointer's ray.
  raypoint_distance = Distance(object().position(), Camera::MainPosition(engine().scenes));
  dragging = true;
  snapping = false;  // a glide under way stops where it is
  base_object = nullptr;
  object().SetAsLastSibling();
  if (spriteGame) spriteGame->OnObjectDragStarted(ID);
}

void InteractiveObject::OnExtraPress(const PointerEvent&) {
  if (!AllowDragging && spriteGame) spriteGame->OnObjectTouched(&object(), ID, Group);
}

void InteractiveObject::Update() {
  if (dragging) {
    Camera::Ray ray = Camera::MainRay(engine().scenes, engine().input.mousePosition());
    Vec3 p = ray.GetPoint(raypoint_distance);
    object().SetPosition({p.x, p.y, 0});
    return;
  }
  if (!snapping) return;
  // A delay of zero or less has no duration to spread over: the glide ends at once.
  float x = SmoothSnapDelay > 0
                ? static_cast<float>(lerp_stopwatch.ElapsedMilliseconds()) / static_cast<float>(SmoothSnapDelay)
                : 1.0f;
  // Fast at first, then slowing: halfway through the delay, rest is 0.5 and t is already 0.875.
  float rest = 1.0f - x;
  float t = 1.0f - rest * rest * rest;  // ease-out cubic
  // The cubic reaches 0.999 when about 0.9 of the delay has passed, so a 1000 ms glide lands after
  // roughly 900 ms. The remaining jump is a thousandth of the way.
  if (static_cast<double>(t) < 0.999) {
    object().SetPosition(Lerp(lerp_start_position, lerp_target_position, t));
    object().localRotation = Lerp(lerp_start_angles, lerp_target_angles, t);
  } else {
    // If the target was destroyed during the glide, the reference is null and the item just takes
    // the pose, with no landing reported.
    LandOnTarget(lerp_target_position, lerp_target_angles, lerp_target_object.get());
    lerp_stopwatch.Reset();
  }
}

// Takes the first target in list order that passes every test, not the nearest one, so the order
// of the screen's list matters where targets overlap. A drop that finds a target is reported by
// LandOnTarget(); OnObjectDragStopped is called only when none accepts the item.
void InteractiveObject::OnPointerUp(const PointerEvent&) {
  if (!dragging) return;
  dragging = false;
  // An empty list means the screen takes no drops at all: the item stays where it is.
  if (!spriteGame || spriteGame->targets.empty()) return;
  SpriteGame* game = spriteGame.get();
  for (size_t i = 0; i < game->targets.size(); i++) {
    TargetObject* target = game->targets[i].get();
    if (!target) continue;
    if (BlockDifferentIDS && target->ID != ID) continue;
    if (BlockDifferentGroups && target->Group != Group) continue;
    if (target->IsFull()) continue;
    // Written as a negated comparison so that a NaN distance is refused too. A distance equal to
    // the radius is accepted.
    if (!(Distance(target->object().position(), object().position()) <= static_cast<float>(snap_pixels))) continue;
    if (SmoothSnap) {
      lerp_stopwatch.Restart();
      // The target's pose is copied here, so a target that moves during the glide is not followed.
      lerp_start_position = object().position();
      lerp_start_angles = object().localRotation;
      lerp_target_position = target->object().position();
      lerp_target_angles = target->object().localRotation;
      lerp_target_object = target;
      snapping = true;
    } else {
      LandOnTarget(target->object().position(), target->object().localRotation, target);
    }
    return;
  }
  // The glide home has only begun when the screen hears of the stop, so the item is still at the
  // place where it was dropped.
  if (!AllowRandomPlacement) SnapToBasePosition();
  game->OnObjectDragStopped(ID);
}

void InteractiveObject::SnapToBasePosition() {
  lerp_stopwatch.Restart();
  lerp_start_position = object().position();
  lerp_start_angles = object().localRotation;
  lerp_target_position = base_start_position;
  lerp_target_angles = base_start_angles;
  lerp_target_object = nullptr;
  snapping = true;
}

// The item counts as based on the target from here on, even when the target has no container; in
// that case it keeps its parent and the screen is not told.
void InteractiveObject::LandOnTarget(Vec3 position, Quat rotation, TargetObject* target) {
  base_object = target;
  snapping = false;
  object().SetPosition(position);
  object().localRotation = rotation;
  if (!target) return;
  SceneObject* container = target->Container();
  if (!container) {
    Log::Info("Can't find target container!!!");
    return;
  }
  object().SetParent(container, true);
  if (spriteGame) spriteGame->OnObjectLandedOnTarget(ID, target->ID);
}

void InteractiveObject::Reset() {
  object().SetPosition(base_start_position);
  object().localRotation = base_start_angles;
  MoveUnderItemsParent();
  base_object = nullptr;
}

// Replaces the pose recorded by Start(), so later resets and glides home lead to where the item is
// now.
void InteractiveObject::SetBasePosition() {
  base_start_position = object().position();
  base_start_angles = object().localRotation;
}

}  // namespace brivo
