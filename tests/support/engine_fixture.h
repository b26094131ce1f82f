#pragma once
// A fresh engine per test: its own scenes, routines, input, registry, mixer, resource
// cache, log, data folder, save writer, game settings and virtual 60 fps clock, made
// before SetUp and gone after TearDown, so a test starts from nothing another left behind
// and resets nothing by hand.
#include <gtest/gtest.h>

#include "engine/engine_context.h"

namespace brivo::test {

class EngineFixture : public ::testing::Test {
 protected:
  EngineFixture() { RegisterEngineComponents(engine_.registry); }

  EngineContext engine_;
};

}  // namespace brivo::test
