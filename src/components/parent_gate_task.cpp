/*
 * Deals five digits, writes them out as Portuguese words and checks each touch against the next
 * one asked. The outcome leaves Pending once, and later touches only return it until Begin deals
 * again.
 */
#include "components/parent_gate_task.h"

#include <vector>

namespace brivo {

void ParentGateTask::Begin(RandomSource& random) {
  std::vector<int> digits{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Taking the front of a shuffled list of ten gives digits that cannot repeat.
  random.Shuffle(digits);
  for (int i = 0; i < kAsked; i++) asked_[static_cast<std::size_t>(i)] = digits[static_cast<std::size_t>(i)];
  step_ = 0;
  outcome_ = Outcome::Pending;
}

const char* ParentGateTask::Word(int digit) {
  static constexpr const char* kWords[] = {"ZERO",  "UM",   "DOIS", "TRÊS", "QUATRO",
                                           "CINCO", "SEIS", "SETE", "OITO", "NOVE"};
  return digit >= 0 && digit <= 9 ? kWords[digit] : "";
}

std::string ParentGateTask::Instruction() const {
  std::string s = "PARA ADULTOS: TOQUE ";
  for (int i = 0; i < kAsked; i++) {
    if (i == kAsked - 1) s += " E ";
    else if (i > 0) s += ", ";
    s += Word(Asked(i));
  }
  return s;
}

ParentGateTask::Outcome ParentGateTask::TouchSlot(int slot) {
  if (outcome_ != Outcome::Pending) return outcome_;
  if (slot < 0 || slot >= kPadSize) return TouchOutside();
  // With 7 asked first, slot 6 is right and step_ becomes 1. The fifth right key passes, and the
  // early return above then keeps step_ from indexing past asked_.
  if (DigitAt(slot) != asked_[static_cast<std::size_t>(step_)]) {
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
