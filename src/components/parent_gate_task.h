#pragma once
// The task of the parent gate, without any screen: nine numbers on a shuffled pad, three
// of them asked for (shown and spoken), to be touched in that order. A wrong number fails
// the task and a touch off the pad abandons it, so tapping about cannot get through by
// chance, while a grown-up who hears or sees the numbers passes in a few seconds.
#include <array>
#include <cstddef>

#include "platform/random.h"

namespace brivo {

class ParentGateTask {
 public:
  static constexpr int kPadSize = 9;
  static constexpr int kAsked = 3;
  enum class Outcome { Pending, Passed, Failed, Abandoned };

  // A fresh task: a new pad layout and three different numbers from 1 to 9.
  void Begin(RandomSource& random);
  // The number on pad slot 0 to 8.
  int NumberAt(int slot) const { return pad_[static_cast<std::size_t>(slot)]; }
  int SlotOf(int number) const;
  int Asked(int i) const { return asked_[static_cast<std::size_t>(i)]; }
  int Step() const { return step_; }  // numbers already touched in order
  Outcome outcome() const { return outcome_; }

  Outcome TouchSlot(int slot);
  Outcome TouchOutside();

 private:
  std::array<int, kPadSize> pad_{};
  std::array<int, kAsked> asked_{};
  int step_ = 0;
  Outcome outcome_ = Outcome::Abandoned;  // nothing begun yet
};

}  // namespace brivo
