#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "app/app.h"
#include "app/backends.h"
#include "app/register_game.h"
#include "engine/frame_loop.h"
#include "engine/registry.h"
#include "engine/resources.h"
#include "engine/scene_manager.h"
#include "engine/widgets.h"
#include "support/generated_content.h"

namespace brivo {
namespace {
namespace fs = std::filesystem;

// The scenes name built-in keys that only the generated content holds.
class Scenes : public test::ContentTest {};

TEST_F(Scenes, EveryShippedSceneLoads) {
  RegisterGameComponents(engine_.registry);
  RegisterBackendComponents(engine_.registry);
  Resources::SetRoots(DefaultResourceRoots());
  int count = 0;
  for (auto& e : fs::directory_iterator(fs::path(BRIVO_SOURCE_DIR) / "assets/scenes")) {
    if (e.path().extension() != ".json") continue;
    std::string name = e.path().stem().string();
    SCOPED_TRACE(name);
    try {
      auto scene = engine_.scenes.BuildScene(name);
      EXPECT_GT(scene->RootCount(), 0u);
    } catch (const SceneLoadError& err) {
      ADD_FAILURE() << err.what();
    }
    count++;
  }
  EXPECT_GE(count, 8);
}

// Every built-in key the code names literally is in the generated manifest, with its kind.
TEST_F(Scenes, EveryKeyTheCodeNamesIsInTheManifest) {
  std::ifstream manifest(fs::path(BRIVO_CONTENT_DIR) / "resources/manifest.txt");
  ASSERT_TRUE(manifest) << "no generated content";
  std::set<std::string> keys;
  std::string key, kind;
  while (manifest >> key >> kind) keys.insert(key + " " + kind);
  const std::regex call(R"re(Resources::Load(Sprite|Audio|Video|Text|Material)\("([^"]+)"\))re");
  const std::map<std::string, std::string> kinds{{"Sprite", "picture"}, {"Audio", "audio"}, {"Video", "video"},
                                                 {"Text", "text"}, {"Material", "material"}};
  int found = 0;
  for (auto& e : fs::recursive_directory_iterator(fs::path(BRIVO_SOURCE_DIR) / "src")) {
    if (e.path().extension() != ".cpp") continue;
    std::ifstream in(e.path());
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
      std::string k = (*it)[2].str() + " " + kinds.at((*it)[1].str());
      EXPECT_TRUE(keys.count(k)) << k << " named in " << e.path().filename();
      found++;
    }
  }
  EXPECT_GT(found, 15);
}

// The authors' panels speak as the rest of the app does: Portuguese, in capitals.
TEST(SceneTexts, SetupPanelsShareTheAppsLanguageAndCase) {
  EngineContext engine;
  RegisterGameComponents(engine.registry);
  RegisterBackendComponents(engine.registry);
  Resources::SetRoots(DefaultResourceRoots());
  struct Case {
    const char* scene;
    std::vector<std::string> labels;  // in the panel's order
  } cases[] = {
      {"Path", {"MODO AUTOR", "CARREGAR", "GUARDAR", "REPOR PONTOS", "APAGAR TUDO"}},
      {"Memory", {"CARREGAR", "GUARDAR"}},
      {"Shuffle", {"GUARDAR"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.scene);
    auto scene = engine.scenes.BuildScene(c.scene);
    SceneObject* panel = nullptr;
    std::function<void(SceneObject*)> find = [&](SceneObject* o) {
      if (o->name() == "Configuration") panel = o;
      for (auto& k : o->children()) find(k.get());
    };
    for (auto& r : scene->roots()) find(r.get());
    ASSERT_NE(panel, nullptr);
    std::vector<std::string> labels;
    std::function<void(SceneObject*)> collect = [&](SceneObject* o) {
      if (auto* t = o->GetComponent<Text>()) labels.push_back(t->text);
      for (auto& k : o->children()) collect(k.get());
    };
    collect(panel);
    EXPECT_EQ(labels, c.labels);
  }
}

}  // namespace
}  // namespace brivo
