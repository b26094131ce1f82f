#pragma once
// The week pack being played. Replacing or dropping it unloads the old one together with
// every asset the screens took from it, so no screen reads a pack that is gone.
#include <memory>

namespace brivo {

class EngineContext;
class WeekPack;

class LoadedWeekPack {
 public:
  // `pack` is where the pack is kept for the screens to read (the manager's BrivoBundle).
  explicit LoadedWeekPack(std::shared_ptr<WeekPack>& pack) : pack_(pack) {}
  LoadedWeekPack(const LoadedWeekPack&) = delete;
  LoadedWeekPack& operator=(const LoadedWeekPack&) = delete;

  void Replace(EngineContext& engine, std::shared_ptr<WeekPack> pack);
  // The run is over: the assets and the pack's contents go, the pointer stays.
  void Unload(EngineContext& engine);

 private:
  std::shared_ptr<WeekPack>& pack_;
};

}  // namespace brivo
