#pragma once
// A fresh engine per test, on the virtual clock.
#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace brivo::test {

class EngineTest : public EngineFixture {
 protected:
  void Frames(int n) { Step(n); }
};

}  // namespace brivo::test
