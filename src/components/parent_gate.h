#pragma once
// The parent gate: one overlay, shown over whatever screen the child is on, in front of
// everything meant for grown-ups. Three numbers are shown big and spoken; they must be
// touched in that order on a pad of nine shuffled numbers. A wrong number, a touch beside
// the pad or the close button removes the overlay and leaves the screen as it was.
#include <functional>
#include <string>

#include "components/parent_gate_task.h"
#include "platform/component.h"
#include "platform/routine.h"

namespace brivo {

class Text;
class Image;

class ParentGate : public ComponentOf<ParentGate> {
 public:
  static constexpr const char* kTypeName = "ParentGate";
  template <class B>
  static void Describe(B&) {}

  // Failures in a row after which the gate stays shut for kLockSeconds.
  static constexpr int kFailuresBeforeLock = 3;
  static constexpr double kLockSeconds = 60;

  // Shows the gate over the engine's active scene; on_pass runs once the task is done.
  // Returns nullptr (and shows nothing) while the gate is locked or already open.
  // on_close runs first whenever the gate goes away, passed or not. The open gate and the
  // lock belong to the engine: a fresh one starts unlocked.
  static ParentGate* Open(EngineContext& engine, std::function<void()> on_pass, const std::string& purpose,
                          std::function<void()> on_close = {});
  static ParentGate* Current(EngineContext& engine);
  static bool Locked(EngineContext& engine);
  static void ResetLock(EngineContext& engine);  // forgets the failed tries

  ParentGateTask task;
  std::function<void()> on_pass;
  std::function<void()> on_close;
  std::string purpose;

  void TouchSlot(int slot);
  void Abandon();
  void OnDestroy() override;

 private:
  void Finish(ParentGateTask::Outcome outcome);
  void ShowStep();
  Routine Speak();
  bool finished_ = false;
};

}  // namespace brivo
