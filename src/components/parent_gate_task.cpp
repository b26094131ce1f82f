/*
 * Runs the touch sequence as a small state machine: Begin makes it Pending, and a wrong touch, an
 * outside touch or the last right one fixes the outcome until the next Begin.
 */
#include "components/parent_gate_task.h"

#include <vector>

namespace brivo {

void ParentGateTask::Begin(RandomSource& random) {
  std::vector<int> numbers{1, 2, 3, 4, 5, 6, 7, 8, 9};
  random.Shuffle(numbers);
  for (int i = 0; i < kPadSize; i++) pad_[static_cast<std::size_t>(i)] = numbers[static_cast<std::size_t>(i)];
  // Taking the first three of a reshuffled list guarantees different numbers.
  random.Shuffle(numbers);
  for (int i = 0; i < kAsked; i++) asked_[static_cast<std::size_t>(i)] = numbers[static_cast<std::size_t>(i)];
  step_ = 0;
  outcome_ = Outcome::Pending;
}

int ParentGateTask::SlotOf(int number) const {
  for (int i = 0; i < kPadSize; i++)
    if (pad_[static_cast<std::size_t>(i)] == number) return i;
  return -1;
}

ParentGateTask::Outcome ParentGateTask::TouchSlot(int slot) {
  if (outcome_ != Outcome::Pending) return outcome_;
  if (slot < 0 || slot >= kPadSize) return TouchOutside();
  // While Pending, step_ stays below kAsked, so the index is valid. The third right touch raises
  // step_ to 3 and passes.
  if (NumberAt(slot) != asked_[static_cast<std::size_t>(step_)]) {
    outcome_ = Outcome::Failed;
  } else if (++step_ == kAsked) {
    outcome_ = Outcome::Passed;
  }
  return outcome_;
}

ParentGateTask::Outcome ParentGateTask::TouchOutside() {
  if (outcome_ == Outcome::Pending) outcome_ = Outcome::Abandoned;
  return outcome_;
}

}  // namespace brivo
