/*
 * Swaps or ends the week pack kept in the manager's pointer.
 */
#include "core/loaded_week_pack.h"

#include "core/week_assets.h"
#include "packs/week_pack.h"

namespace brivo {

void LoadedWeekPack::Replace(EngineContext& engine, std::shared_ptr<WeekPack> pack) {
  if (pack_) {
    // Assets go first, while the pack they came from is still loaded.
    WeekAssets::Of(engine).ReleaseAll();
    pack_->Unload();
  }
  pack_ = std::move(pack);
}

void LoadedWeekPack::Unload(EngineContext& engine) {
  WeekAssets::Of(engine).ReleaseAll();
  if (pack_) pack_->Unload();
}

}  // namespace brivo
