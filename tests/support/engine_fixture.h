#pragma once
// A fresh engine per test: its own scenes, routines, input, registry, mixer, resource
// cache, log, data folder, save writer, game settings and virtual 60 fps clock, made
// before SetUp and gone after TearDown, so a test starts from nothing another left behind
// and resets nothing by hand. Every fixture derives from this one and reaches the engine
// through engine_ (engine_.scenes, engine_.clock), never through a process-wide accessor.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine_context.h"

namespace brivo::test {

class EngineFixture : public ::testing::Test {
 protected:
  EngineFixture() { RegisterEngineComponents(engine_.registry); }

  // An empty scene of the test's own, made the active one.
  Scene& NewScene(const std::string& name = "Test") {
    return engine_.scenes.SetActiveScene(std::make_unique<Scene>(name));
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; i++) engine_.frame_loop.Step();
  }
  // Steps until the engine clock reaches t seconds.
  void RunUntil(double t) {
    while (engine_.clock.NowSeconds() + 1e-9 < t) engine_.frame_loop.Step();
  }
  void RunFor(double seconds) { RunUntil(engine_.clock.NowSeconds() + seconds); }
  int64_t Frame() const { return engine_.clock.Frame(); }

  EngineContext engine_;
};

}  // namespace brivo::test
