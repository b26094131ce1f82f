#pragma once
// The task of the parent gate, without any screen: five different digits, asked for in
// words ("TOQUE SETE, DOIS, NOVE, QUATRO E UM"), to be touched in that order on a pad of
// the ten digits laid out as on a phone. Only someone who reads the words knows which keys
// they are; nothing drawn or spoken shows them as digits. A wrong key fails the task, and
// touching about cannot get through by chance: five keys in order out of ten.
#include <array>
#include <cstddef>
#include <string>

#include "engine/random.h"

namespace brivo {

class ParentGateTask {
 public:
  static constexpr int kPadSize = 10;
  static constexpr int kAsked = 5;
  enum class Outcome { Pending, Passed, Failed, Abandoned };

  // A fresh task: five different digits from 0 to 9.
  void Begin(RandomSource& random);
  // The pad: slots 0 to 8 hold 1 to 9 in reading order, slot 9 (below the 8) holds 0.
  static int DigitAt(int slot) { return slot == 9 ? 0 : slot + 1; }
  static int SlotOf(int digit) { return digit == 0 ? 9 : digit - 1; }
  // The digit in words, in capitals as the gate writes it.
  static const char* Word(int digit);
  int Asked(int i) const { return asked_[static_cast<std::size_t>(i)]; }
  // The written instruction: the only place the asked digits appear.
  std::string Instruction() const;
  int Step() const { return step_; }  // digits already touched in order
  Outcome outcome() const { return outcome_; }

  Outcome TouchSlot(int slot);
  Outcome TouchOutside();

 private:
  std::array<int, kAsked> asked_{};
  int step_ = 0;
  Outcome outcome_ = Outcome::Abandoned;  // nothing begun yet
};

}  // namespace brivo
