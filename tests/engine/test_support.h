#pragma once
// A fresh engine per test, on the virtual clock.
#include <gtest/gtest.h>

#include "engine/clock.h"
#include "engine/frame_loop.h"
#include "engine/scene_manager.h"
#include "support/engine_fixture.h"

namespace brivo::test {

class EngineTest : public EngineFixture {
 protected:
  Scene& NewScene(const std::string& name = "Test") {
    return SceneManager::Get().SetActiveScene(std::make_unique<Scene>(name));
  }
  void Frames(int n) {
    for (int i = 0; i < n; i++) FrameLoop::Get().Step();
  }
  // Steps until the engine clock reaches t seconds.
  void RunUntil(double t) {
    while (EngineClock().NowSeconds() + 1e-9 < t) FrameLoop::Get().Step();
  }
};

}  // namespace brivo::test
