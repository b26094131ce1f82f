/*
 * Connects the core classes to the engine: component types for scene files, and a source that
 * serves content records from built-in resources or the manager's current week pack.
 */
#include "core/register.h"

#include "content/record_sources.h"
#include "core/home_game_manager.h"
#include "core/sprite_game_describe.h"
#include "core/week_assets.h"
#include "engine/engine_context.h"
#include "packs/week_pack.h"
#include "engine/registry.h"
#include "engine/resources.h"

namespace brivo {

void RegisterCoreComponents(Registry& r) {
  r.Register<SpriteGame>("");
  r.Register<HomeGameManager>("");
}

namespace {
class ManagerRecordSource : public RecordAssetSource {
 public:
  bool UseLocalResources() const override { return HomeGameManager::USE_LOCAL_RESOURCES(); }
  std::optional<std::string> BuiltinText(const std::string& key) override {
    auto t = Resources::LoadText(key);
    if (!t) return std::nullopt;
    return t->text();
  }
  std::optional<std::string> PackText(const std::string& name) override {
    HomeGameManager* m = HomeGameManager::instance();
    // The pointer can outlast the contents, since LoadedWeekPack::Unload keeps it, so IsLoaded is
    // asked as well. Unlike a missing built-in text, this throws.
    if (!m || !m->BrivoBundle || !m->BrivoBundle->IsLoaded())
      throw std::runtime_error("No week pack is loaded");
    // Taken through WeekAssets, whose holdings LoadedWeekPack releases before it unloads the pack.
    return WeekAssets::Of(m->engine()).Text(*m->BrivoBundle, name);
  }
};
}  // namespace

void InstallRecordSource() {
  // Kept by the engine, which also holds the pointer to it.
  SetRecordAssetSource(&EngineContext::Current().Service<ManagerRecordSource>());
}

}  // namespace brivo
