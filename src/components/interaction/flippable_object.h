#pragma once
// A card: an interactive item that also turns over. Its picture narrows to an edge,
// changes to the other side's picture, and widens again.
#include <cstdint>
#include <memory>

#include "components/interaction/interactive_object.h"
#include "engine/assets.h"
#include "engine/routine.h"

namespace brivo {

class FlippableObject : public ComponentOf<FlippableObject, InteractiveObject> {
 public:
  static constexpr const char* kTypeName = "FlippableObject";
  template <class B>
  static void Describe(B& b) {
    b.Field("ObjectFlipTime", &FlippableObject::ObjectFlipTime)
        .Field("ImageFront", &FlippableObject::ImageFront)
        .Field("ImageBack", &FlippableObject::ImageBack)
        .Field("StartingSide", &FlippableObject::StartingSide)
        .Op("Flip", &FlippableObject::Flip);
  }

  enum class Sides : int32_t { Front = 0, Back = 1 };
  enum class State : int32_t { Stopped = 0, Moving = 1 };

  int32_t ObjectFlipTime = 800;  // ms, a whole turn
  std::shared_ptr<Sprite> ImageFront;
  std::shared_ptr<Sprite> ImageBack;
  Sides StartingSide = Sides::Front;
  // Run-time, not set in layouts.
  Sides CurrentSide = Sides::Front;
  State CurrentState = State::Stopped;

  void Start() override;
  void Update() override;

  // Ignored while a turn is under way.
  void Flip();
  Routine ProcessCardFlip();

  Vec3 OriginalScale() const { return original_scale; }

 private:
  Vec3 original_scale{1, 1, 1};
};

}  // namespace brivo
