/*
 * Gives a screen test a running home manager and handles on the scene it opens. SetUp registers
 * the components and points files and resources at their folders before it creates the manager,
 * which then gets two frames. A test sets progress with SetGames, loads a scene with Open, and
 * then reads the script through Screen or the sounds through Played.
 */
#pragma once
// The real scene files with a live manager, on the virtual clock, in a temp data folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app.h"
#include "app/backends.h"
#include "app/register_game.h"
#include "core/home_game_manager.h"
#include "core/register.h"
#include "engine/audio.h"
#include "engine/clock.h"
#include "engine/files.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene_manager.h"
#include "support/generated_content.h"

namespace brivo::test {

class ScreenTest : public ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    // GTEST_SKIP in the base leaves only the base's function, so this one has to stop by itself.
    if (IsSkipped()) return;
    RegisterGameComponents(engine_.registry);
    RegisterBackendComponents(engine_.registry);
    InstallMediaBackends(false);
    InstallRecordSource();
    // The process id and the test name keep test runs side by side out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("brivo-screens-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    files::SetDataFolder(dir_.string());
    Resources::SetRoots(DefaultResourceRoots());
    // A manager as the first scene leaves it.
    auto* o = NewScene("Boot").AddRoot(std::make_unique<SceneObject>("GameManager"));
    o->AddComponent<AudioSource>();
    manager_ = o->AddComponent<HomeGameManager>();
    Step(2);
  }
  void TearDown() override {
    if (IsSkipped()) return;
    std::filesystem::remove_all(dir_);
  }
  // Loads a scene file as the manager would: state string first.
  void Open(const std::string& scene, const std::string& state) {
    manager_->scene_options = state;
    engine_.scenes.SetActiveScene(engine_.scenes.BuildScene(scene));
  }
  template <class T>
  T* Screen(const std::string& object) {
    SceneObject* o = engine_.scenes.Find(object);
    return o ? o->GetComponent<T>() : nullptr;
  }
  void SetGames(int emission, std::vector<bool> flags) {
    // Emissions count from 1, so emission 8 is index 7.
    manager_->CompletedGames.Weeks[static_cast<size_t>(emission - 1)].GamesCompleted = std::move(flags);
  }
  std::vector<std::string> Played() { return dynamic_cast<RecordingMixer&>(*engine_.mixer).Played(); }
  std::filesystem::path dir_;
  HomeGameManager* manager_ = nullptr;
};

}  // namespace brivo::test
