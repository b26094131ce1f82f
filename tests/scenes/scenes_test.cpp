#include <gtest/gtest.h>

#include <filesystem>

#include "app/app.h"
#include "app/backends.h"
#include "core/register.h"
#include "platform/frame_loop.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/scene_manager.h"

namespace brivo {
namespace {
namespace fs = std::filesystem;

TEST(Scenes, EveryShippedSceneLoads) {
  RegisterGameComponents();
  RegisterBackendComponents();
  Resources::SetRoots(DefaultResourceRoots());
  int count = 0;
  for (auto& e : fs::directory_iterator(fs::path(BRIVO_SOURCE_DIR) / "assets/scenes")) {
    if (e.path().extension() != ".json") continue;
    std::string name = e.path().stem().string();
    SCOPED_TRACE(name);
    try {
      auto scene = SceneManager::Get().BuildScene(name);
      EXPECT_GT(scene->RootCount(), 0u);
    } catch (const SceneLoadError& err) {
      ADD_FAILURE() << err.what();
    }
    count++;
  }
  EXPECT_GE(count, 8);
}

}  // namespace
}  // namespace brivo
