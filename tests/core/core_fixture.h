#pragma once
// A live manager in a temp data folder, on the virtual clock.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/home_game_manager.h"
#include "core/register.h"
#include "engine/files.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene_manager.h"
#include "support/engine_fixture.h"

namespace brivo::test {

class ManagerTest : public EngineFixture {
 protected:
  void SetUp() override {
    RegisterCoreComponents(engine_.registry);
    dir_ = std::filesystem::temp_directory_path() /
           ("brivo-core-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "data");
    std::filesystem::create_directories(dir_ / "res/scenes");
    files::SetDataFolder((dir_ / "data").string());
    Resources::SetRoots({(dir_ / "res").string()});
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // A scene holding the manager; the manager's start-up runs on the first frame.
  HomeGameManager* StartManager() {
    auto* o = NewScene("Boot").AddRoot(std::make_unique<SceneObject>("GameManager"));
    o->AddComponent<AudioSource>();
    auto* m = o->AddComponent<HomeGameManager>();
    Step();
    return m;
  }
  std::string Pending() const { return engine_.scenes.PendingLoad(); }
  std::filesystem::path dir_;
};

}  // namespace brivo::test
