#pragma once
// Assets taken from the loaded week pack, wrapped as engine assets. They belong to the
// pack: when the pack is replaced they are released, and a screen that still holds one
// reads an empty asset instead of freed memory.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/assets.h"

namespace brivo {

class EngineContext;
class WeekPack;

class WeekAssets {
 public:
  static WeekAssets& Get();  // the current engine's
  static WeekAssets& Of(EngineContext& engine);

  // The asset of that name and kind in the pack, or null when it holds none.
  std::shared_ptr<brivo::Sprite> Picture(WeekPack& pack, const std::string& name);
  std::shared_ptr<AudioClip> Audio(WeekPack& pack, const std::string& name);
  std::shared_ptr<VideoClip> Video(WeekPack& pack, const std::string& name);
  std::optional<std::string> Text(WeekPack& pack, const std::string& name);

  void ReleaseAll();

 private:
  Bytes Take(WeekPack& pack, const std::string& name, AssetKind kind);
  std::map<std::pair<std::string, AssetKind>, std::shared_ptr<Asset>> taken_;
};

}  // namespace brivo
