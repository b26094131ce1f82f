// Scene files: the loader refuses anything unknown with a SceneLoadError; any other way out
// (a crash, another exception) is a finding. Resource keys resolve against the committed
// assets, and the generated content when BRIVO_FUZZ_RESOURCES names it.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/register_game.h"
#include "fuzz_one.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/resources.h"
#include "engine/scene_manager.h"

namespace {

using namespace brivo;

bool Init() {
  Log::SetStderr(false);
  RegisterGameComponents(Registry::Get());
  std::vector<std::string> roots{std::string(BRIVO_SOURCE_DIR) + "/assets"};
  if (const char* extra = std::getenv("BRIVO_FUZZ_RESOURCES"); extra && *extra) roots.emplace_back(extra);
  Resources::SetRoots(roots);
  return true;
}

}  // namespace

int FuzzOne(const uint8_t* data, size_t size) {
  static const bool ready = Init();
  (void)ready;
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    std::unique_ptr<Scene> scene = LoadSceneFromJson("Fuzz", text, "fuzz.json");
    FUZZ_CHECK(scene != nullptr);
  } catch (const SceneLoadError& e) {
    FUZZ_CHECK(e.what()[0] != '\0');
    static const bool verbose = std::getenv("BRIVO_FUZZ_VERBOSE") != nullptr;
    if (verbose) std::fprintf(stderr, "refused: %s\n", e.what());
  }
  return 0;
}
