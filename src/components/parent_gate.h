#pragma once
// The parent gate: one overlay, shown over whatever screen the child is on, in front of
// everything meant for grown-ups. A written instruction names five digits in words; they
// must be touched in that order on a phone-like pad. A wrong key, a touch beside the panel
// or the close button removes the overlay and leaves the screen as it was. Every opening
// is a try; when the tries are used up the overlay shows a clock running down instead,
// until the lock ends.
#include <functional>
#include <string>

#include "components/parent_gate_lock.h"
#include "components/parent_gate_task.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/routine.h"

namespace brivo {

class SceneObject;

class ParentGate : public ComponentOf<ParentGate> {
 public:
  static constexpr const char* kTypeName = "ParentGate";
  template <class B>
  static void Describe(B&) {}

  static constexpr int kClockMarks = 12;

  // Shows the gate over the engine's active scene; on_pass runs once the task is done.
  // While the gate is locked the overlay shows the lock and its time left instead, and
  // goes at a touch. Returns nullptr (and shows nothing) when there is no scene or a gate
  // is already up. on_close runs first whenever the overlay goes away, passed or not.
  static ParentGate* Open(EngineContext& engine, std::function<void()> on_pass, const std::string& purpose,
                          std::function<void()> on_close = {});
  static ParentGate* Current(EngineContext& engine);
  static bool Locked(EngineContext& engine);
  static void ResetLock(EngineContext& engine);  // forgets the tries and the lock

  // Where a design-space touch lands on an open gate: a pad slot (0 to 9), kOnPanel (taken
  // and ignored) or kLeaves (the shade or the close button: the gate goes).
  static constexpr int kOnPanel = -1;
  static constexpr int kLeaves = -2;
  static int HitAt(Vec2 design);
  static Vec2 KeyCentre(int slot);

  ParentGateTask task;
  std::function<void()> on_pass;
  std::function<void()> on_close;
  std::string purpose;

  bool locked_view() const { return locked_view_; }
  void TouchSlot(int slot);
  void Abandon();
  void Update() override;
  void OnDestroy() override;

 private:
  void BuildTask();
  void BuildLock();
  void ShowStep();
  void ShowLock(double left);
  void Finish(ParentGateTask::Outcome outcome);
  Routine RefuseThenClose();
  SceneObject* content_ = nullptr;
  bool locked_view_ = false;
  bool finished_ = false;
};

}  // namespace brivo
