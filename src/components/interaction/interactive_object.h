#pragma once
// Touchable and draggable items, and the drop targets they land on. Items never decide
// what a press or a drop means: they report to their screen through its callbacks.
#include <cstdint>

#include "core/sprite_game.h"
#include "engine/clock.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace brivo {

// A drop zone. Items that land on it become children of its direct child "Container";
// the number of those children is its occupancy.
class TargetObject : public ComponentOf<TargetObject> {
 public:
  static constexpr const char* kTypeName = "TargetObject";
  template <class B>
  static void Describe(B& b) {
    b.Field("ID", &TargetObject::ID).Field("Group", &TargetObject::Group).Field("Capacity", &TargetObject::Capacity);
  }

  int32_t ID = 0;
  int32_t Group = 0;
  int32_t Capacity = 1;

  // A target without a "Container" counts as full (and says so in the log).
  bool IsFull() const;
  SceneObject* Container() const;
};

class InteractiveObject : public ComponentOf<InteractiveObject> {
 public:
  static constexpr const char* kTypeName = "InteractiveObject";
  template <class B>
  static void Describe(B& b) {
    b.Field("ID", &InteractiveObject::ID)
        .Field("Group", &InteractiveObject::Group)
        .Field("spriteGame", &InteractiveObject::spriteGame)
        .Field("BlockDifferentIDS", &InteractiveObject::BlockDifferentIDS)
        .Field("BlockDifferentGroups", &InteractiveObject::BlockDifferentGroups)
        .Field("AllowDragging", &InteractiveObject::AllowDragging)
        .Field("AllowRemoving", &InteractiveObject::AllowRemoving)
        .Field("AllowRandomPlacement", &InteractiveObject::AllowRandomPlacement)
        .Field("SnapDistance", &InteractiveObject::SnapDistance)
        .Field("SmoothSnap", &InteractiveObject::SmoothSnap)
        .Field("SmoothSnapDelay", &InteractiveObject::SmoothSnapDelay)
        .Op("Reset", &InteractiveObject::Reset)
        .Op("SetBasePosition", &InteractiveObject::SetBasePosition)
        .Op("SnapToBasePosition", &InteractiveObject::SnapToBasePosition);
  }

  int32_t ID = 0;
  int32_t Group = 0;
  Ref<SpriteGame> spriteGame;
  bool BlockDifferentIDS = true;
  bool BlockDifferentGroups = true;
  bool AllowDragging = true;
  bool AllowRemoving = true;
  bool AllowRandomPlacement = true;
  float SnapDistance = 0;  // landing radius as a multiple of the item's height
  bool SmoothSnap = true;
  int32_t SmoothSnapDelay = 1000;  // ms

  bool WantsPointer() const override { return true; }
  bool ShowsPress() const override { return true; }
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  // An item that is only touched takes a second finger's press as a touch.
  void OnExtraPress(const PointerEvent& e) override;
  void Update() override;
  void Start() override;

  // Glides back to the base pose, whatever SmoothSnap says.
  void SnapToBasePosition();
  // Puts the item at an absolute position and relative rotation and attaches it to the
  // target (none: just the pose, nothing reported).
  void LandOnTarget(Vec3 position, Quat rotation, TargetObject* target);
  // Back to the base pose at once, free again; a drag or glide under way goes on.
  void Reset();
  void SetBasePosition();

  // Run-time state, read-only.
  bool IsDragging() const { return dragging; }
  bool IsSnapping() const { return snapping; }
  TargetObject* BaseObject() const { return base_object.get(); }
  int32_t SnapPixels() const { return snap_pixels; }
  Vec3 BaseStartPosition() const { return base_start_position; }
  Quat BaseStartAngles() const { return base_start_angles; }

 private:
  void MoveUnderItemsParent();

  int32_t snap_pixels = 0;
  bool dragging = false;
  bool snapping = false;
  Ref<TargetObject> base_object;
  Vec3 base_start_position;
  Quat base_start_angles;
  Stopwatch lerp_stopwatch;
  Vec3 lerp_start_position;
  Quat lerp_start_angles;
  Vec3 lerp_target_position;
  Quat lerp_target_angles;
  Ref<TargetObject> lerp_target_object;
  float raypoint_distance = 0;
};

}  // namespace brivo
