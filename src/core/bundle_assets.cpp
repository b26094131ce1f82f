#include "core/bundle_assets.h"

#include <stdexcept>

#include "core/home_game_manager.h"
#include "core/week_assets.h"
#include "engine/engine_context.h"
#include "engine/resources.h"
#include "packs/week_pack.h"

namespace brivo {
namespace {

WeekPack& LoadedPack() {
  HomeGameManager* m = HomeGameManager::instance();
  if (!m || !m->BrivoBundle || !m->BrivoBundle->IsLoaded()) throw std::runtime_error("No week pack is loaded");
  return *m->BrivoBundle;
}

std::string LocalKey(const std::string& path, const std::string& name) {
  return "WeekPacks/" + PadWeek(HomeGameManager::ActiveWeek()) + "/" + path + "/" + name;
}

}  // namespace

std::shared_ptr<Sprite> BundleAssets::Picture(const std::string& path, const std::string& name) const {
  std::shared_ptr<Sprite> sprite = HomeGameManager::USE_LOCAL_RESOURCES()
                                       ? Resources::LoadSprite(LocalKey(path, name))
                                       : WeekAssets::Of(engine_).Picture(LoadedPack(), name);
  // A game asks for its week's pictures as its screen is built: decoded meanwhile.
  if (sprite) sprite->Prefetch();
  return sprite;
}

std::shared_ptr<VideoClip> BundleAssets::Video(const std::string& path, const std::string& name) const {
  if (HomeGameManager::USE_LOCAL_RESOURCES()) return Resources::LoadVideo(LocalKey(path, name));
  return WeekAssets::Of(engine_).Video(LoadedPack(), name);
}

std::shared_ptr<AudioClip> BundleAssets::Audio(const std::string& path, const std::string& name) const {
  std::shared_ptr<AudioClip> clip = HomeGameManager::USE_LOCAL_RESOURCES()
                                        ? Resources::LoadAudio(LocalKey(path, name))
                                        : WeekAssets::Of(engine_).Audio(LoadedPack(), name);
  // The week's narration plays a moment after the screen opens: decoded meanwhile, it
  // does not hold up the frame that starts it.
  if (clip) clip->Prefetch();
  return clip;
}

}  // namespace brivo
