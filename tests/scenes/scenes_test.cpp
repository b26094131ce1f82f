/*
 * Builds the shipped scenes with the real component registrations and checks what the game code
 * expects of them: that they load, that screens have their fields, that the author panel stays
 * clear of the options and carries the right labels. One further test builds no scene and compares
 * the resource keys written in the sources with the generated manifest. The tests that build
 * scenes first register the game and backend components and set the resource roots, then look
 * objects up by name in the built tree.
 */
#include <gtest/gtest.h>

#include <algorithm>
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
#include "core/home_game_manager.h"
#include "games/maze/path_game.h"
#include "games/pictures/shuffle_game.h"
#include "games/quiz/memory_game.h"
#include "engine/draw.h"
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
    // Caught inside the loop, so a scene that fails to load is reported by name and the remaining
    // ones are still built.
    try {
      auto scene = engine_.scenes.BuildScene(name);
      EXPECT_GT(scene->RootCount(), 0u);
    } catch (const SceneLoadError& err) {
      ADD_FAILURE() << err.what();
    }
    // Counts scenes that failed as well. The total is checked afterwards because an empty folder
    // would otherwise pass without testing anything.
    count++;
  }
  EXPECT_GE(count, 8);
}

// Searches depth first, a parent before its children and the roots in order, and returns the first
// match or null. The scene keeps ownership, so the pointer must not be used after the scene is
// gone.
SceneObject* FindIn(const Scene& scene, const std::string& name) {
  // A std::function rather than a plain lambda, because the body has to call itself by name.
  std::function<SceneObject*(SceneObject*)> find = [&](SceneObject* o) -> SceneObject* {
    if (o->name() == name) return o;
    for (auto& k : o->children())
      if (SceneObject* f = find(k.get())) return f;
    return nullptr;
  };
  for (auto& r : scene.roots())
    if (SceneObject* f = find(r.get())) return f;
  return nullptr;
}

// Every shipped scene that a screen drives holds that screen with every field it needs:
// the manager would report a set-up error (and a development build stop) otherwise.
TEST_F(Scenes, EveryShippedScreenIsSetUp) {
  RegisterGameComponents(engine_.registry);
  RegisterBackendComponents(engine_.registry);
  Resources::SetRoots(DefaultResourceRoots());
  int screens = 0;
  for (auto& e : fs::directory_iterator(fs::path(BRIVO_SOURCE_DIR) / "assets/scenes")) {
    if (e.path().extension() != ".json") continue;
    std::string name = e.path().stem().string();
    // Null means that no screen drives this scene, so it is skipped and not counted.
    const char* object = HomeGameManager::ScreenObjectOf(name);
    if (!object) continue;
    SCOPED_TRACE(name);
    auto scene = engine_.scenes.BuildScene(name);
    SceneObject* holder = FindIn(*scene, object);
    // A missing object and an object without the component both end as null here, so the one
    // assertion below covers both.
    SpriteGame* screen = holder ? holder->GetComponent<SpriteGame>() : nullptr;
    ASSERT_NE(screen, nullptr) << object;
    EXPECT_EQ(screen->MissingFields(), std::vector<std::string>{});
    screens++;
  }
  EXPECT_GE(screens, 9);
}

// A game scene that lost an object its game draws on names it.
TEST_F(Scenes, GameSceneWithoutAFieldNamesIt) {
  RegisterGameComponents(engine_.registry);
  RegisterBackendComponents(engine_.registry);
  Resources::SetRoots(DefaultResourceRoots());
  // Each case clears one field of a complete game and lists the exact names MissingFields must
  // then give, with the index for arrays: clearing OptionText[2] gives "OptionText[2]" and nothing
  // else.
  struct Case {
    const char* scene;
    std::function<void(SpriteGame&)> lose;
    std::vector<std::string> missing;
  } cases[] = {
      {"Path", [](SpriteGame& g) { dynamic_cast<PathGame&>(g).MazeGrid = nullptr; }, {"MazeGrid"}},
      {"Path", [](SpriteGame& g) { dynamic_cast<PathGame&>(g).CircleTemplate = nullptr; }, {"CircleTemplate"}},
      {"Memory", [](SpriteGame& g) { dynamic_cast<MemoryGame&>(g).OptionText[2] = nullptr; }, {"OptionText[2]"}},
      {"Memory", [](SpriteGame& g) { dynamic_cast<MemoryGame&>(g).QuestionCanvas = nullptr; }, {"QuestionCanvas"}},
      {"Shuffle", [](SpriteGame& g) { dynamic_cast<ShuffleGame&>(g).OptionImage[3] = nullptr; }, {"OptionImage[3]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    // Built anew for each case, so the field cleared for the first Path case is back for the
    // second.
    auto scene = engine_.scenes.BuildScene(c.scene);
    SceneObject* holder = FindIn(*scene, HomeGameManager::ScreenObjectOf(c.scene));
    ASSERT_NE(holder, nullptr);
    SpriteGame* game = holder->GetComponent<SpriteGame>();
    ASSERT_NE(game, nullptr);
    c.lose(*game);
    EXPECT_EQ(game->MissingFields(), c.missing);
  }
}

// The authors' panel lies beside what a game is played on: a tile it covered could not be
// seen or touched in author mode.
TEST_F(Scenes, SetupPanelCoversNoOption) {
  RegisterGameComponents(engine_.registry);
  RegisterBackendComponents(engine_.registry);
  Resources::SetRoots(DefaultResourceRoots());
  struct Box {
    float x0, y0, x1, y1;
  };
  auto box = [](const SceneObject& o) {
    Vec2 c[4];
    ObjectCorners(o, c);
    // Starts from the first corner, not from zeros, which would stretch the box of an object far
    // from the origin. A rotated object gets the upright box around its four corners.
    Box b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const Vec2& p : c) b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
    return b;
  };
  // Strict comparisons let boxes share an edge: one from x 0 to 10 and one from 10 to 20 do not
  // overlap.
  auto overlap = [](Box a, Box b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; };
  struct Case {
    const char* scene;
    std::function<std::vector<const SceneObject*>(SpriteGame&)> options;
  } cases[] = {
      {"Shuffle",
       [](SpriteGame& g) {
         std::vector<const SceneObject*> out;
         for (auto& o : dynamic_cast<ShuffleGame&>(g).OptionBackground) out.push_back(&o->object());
         return out;
       }},
      {"Memory",
       [](SpriteGame& g) {
         std::vector<const SceneObject*> out;
         for (auto& o : dynamic_cast<MemoryGame&>(g).OptionImage) out.push_back(&o->object());
         return out;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    auto scene = engine_.scenes.BuildScene(c.scene);
    SpriteGame* game = FindIn(*scene, HomeGameManager::ScreenObjectOf(c.scene))->GetComponent<SpriteGame>();
    ASSERT_NE(game, nullptr);
    const SceneObject* panel = FindIn(*scene, "Configuration");
    ASSERT_NE(panel, nullptr);
    auto options = c.options(*game);
    // With no options the loop below would pass without comparing anything.
    ASSERT_FALSE(options.empty());
    for (size_t i = 0; i < options.size(); i++) EXPECT_FALSE(overlap(box(*panel), box(*options[i]))) << "option " << i;
  }
}

// Every built-in key the code names literally is in the generated manifest, with its kind.
TEST_F(Scenes, EveryKeyTheCodeNamesIsInTheManifest) {
  std::ifstream manifest(fs::path(BRIVO_CONTENT_DIR) / "resources/manifest.txt");
  ASSERT_TRUE(manifest) << "no generated content";
  std::set<std::string> keys;
  // Key and kind are joined into one entry, so a key listed under another kind counts as missing.
  std::string key, kind;
  while (manifest >> key >> kind) keys.insert(key + " " + kind);
  // Group 1 is the type and group 2 the key: LoadSprite("Common/StarBlue") becomes
  // "Common/StarBlue picture". A key put together at run time does not match, since the quote must
  // follow the bracket directly. A type added here needs an entry in the map below, or at()
  // throws.
  const std::regex call(R"re(Resources::Load(Sprite|Audio|Video|Text|Material)\("([^"]+)"\))re");
  const std::map<std::string, std::string> kinds{{"Sprite", "picture"}, {"Audio", "audio"}, {"Video", "video"},
                                                 {"Text", "text"}, {"Material", "material"}};
  int found = 0;
  for (auto& e : fs::recursive_directory_iterator(fs::path(BRIVO_SOURCE_DIR) / "src")) {
    if (e.path().extension() != ".cpp") continue;
    std::ifstream in(e.path());
    std::stringstream ss;
    ss << in.rdbuf();
    // Kept in a named string because the regex iterator points into it while the loop runs.
    std::string text = ss.str();
    for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
      std::string k = (*it)[2].str() + " " + kinds.at((*it)[1].str());
      EXPECT_TRUE(keys.count(k)) << k << " named in " << e.path().filename();
      found++;
    }
  }
  // Guards against a pattern that no longer matches the calls, which would leave nothing to check.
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
      {"Path", {"MODO AUTOR", "SEMANA", "CARREGAR", "GUARDAR", "REPOR PONTOS", "APAGAR TUDO"}},
      {"Memory", {"SEMANA", "CARREGAR", "GUARDAR"}},
      {"Shuffle", {"SEMANA", "GUARDAR"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.scene);
    auto scene = engine.scenes.BuildScene(c.scene);
    SceneObject* panel = nullptr;
    // Walks the whole tree without stopping, so if several objects had this name the last one
    // would be taken.
    std::function<void(SceneObject*)> find = [&](SceneObject* o) {
      if (o->name() == "Configuration") panel = o;
      for (auto& k : o->children()) find(k.get());
    };
    for (auto& r : scene->roots()) find(r.get());
    ASSERT_NE(panel, nullptr);
    std::vector<std::string> labels;
    // Takes a parent's text before its children's, so comparing the lists checks order and number
    // as well as wording.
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
