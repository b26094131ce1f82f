#pragma once
// Every touch is answered at once, so a child never presses twice wondering: the touched
// button or item is drawn pressed (a little smaller) from the first frame drawn after the
// press, for as long as the finger stays on it, and a short tap sounds. A touch the game
// cannot take yet is answered too, more softly: the touched thing wobbles and a "not yet"
// sound plays instead; nothing else changes.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/assets.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace brivo {

class EngineContext;
class SceneObject;

class TouchAnswer {
 public:
  static constexpr float kPressedScale = 0.92f;
  static constexpr double kWobbleSeconds = 0.4;
  static constexpr float kWobbleDegrees = 7.0f;
  static constexpr const char* kTapSound = "Sounds/tap";
  static constexpr const char* kNotYetSound = "Sounds/not_yet";

  // Reduced motion (a parent's setting): a refused touch keeps its sound but does not wobble.
  bool reduced_motion = false;

  static TouchAnswer& Of(EngineContext& e);
  static TouchAnswer& Get();  // the current engine's

  // The frame loop: a press reached `target` after its own handlers ran (null: nothing
  // there takes a touch), and the pointer was released.
  void BeginFrame();  // forgets wobbles that ended
  void Pressed(SceneObject* target);
  void Released();
  // Game code: the touch on `o` cannot be taken yet. A press refused in its own frame
  // plays only this sound, not also the tap.
  void NotYet(SceneObject* o);

  // How `o` is drawn now: scaled about its centre and turned (degrees).
  struct Look {
    float scale = 1;
    float degrees = 0;
    bool Plain() const { return scale == 1 && degrees == 0; }
  };
  bool Any() const { return pressed_ || !wobbles_.empty(); }
  Look LookOf(const SceneObject& o) const;
  SceneObject* pressed() const { return pressed_.get(); }
  bool Wobbling(const SceneObject& o) const;
  // This frame's press was answered already (pressed, or refused).
  bool AnsweredThisFrame() const;

 private:
  void Play(const char* key, std::shared_ptr<AudioClip>& cache, bool& missing);
  Ref<SceneObject> pressed_;
  int64_t pressed_frame_ = -1;  // drawn pressed in that frame even if released in it
  bool held_ = false;
  int64_t refused_frame_ = -1;
  struct Wobble {
    Ref<SceneObject> object;
    double start;
  };
  std::vector<Wobble> wobbles_;
  std::shared_ptr<AudioClip> tap_, not_yet_;
  bool tap_missing_ = false, not_yet_missing_ = false;
};

}  // namespace brivo
