#pragma once
// Where a screen's week assets come from: the loaded week pack by name, or (local
// resources) the built-in resources under "WeekPacks/NN/<path>/<name>". With the pack as
// the source and none loaded, a lookup throws: the screen was opened without its week.
#include <memory>
#include <string>

#include "engine/assets.h"

namespace brivo {

class EngineContext;

class BundleAssets {
 public:
  explicit BundleAssets(EngineContext& engine) : engine_(engine) {}

  std::shared_ptr<brivo::Sprite> Picture(const std::string& path, const std::string& name) const;
  std::shared_ptr<VideoClip> Video(const std::string& path, const std::string& name) const;
  std::shared_ptr<AudioClip> Audio(const std::string& path, const std::string& name) const;

 private:
  EngineContext& engine_;
};

}  // namespace brivo
