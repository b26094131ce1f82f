/*
 * Copies named assets out of a week pack and keeps pictures, audio and video by name and kind, so
 * a repeated request returns the same object. Text is copied anew each time. The key does not say
 * which pack an asset came from, so ReleaseAll must run when the pack changes, or an old asset
 * would answer for a new one of the same name.
 */
#include "core/week_assets.h"

#include "engine/engine_context.h"
#include "packs/week_pack.h"

namespace brivo {

WeekAssets& WeekAssets::Get() { return Of(EngineContext::Current()); }
WeekAssets& WeekAssets::Of(EngineContext& engine) { return engine.Service<WeekAssets>(); }

// The bytes are copied, so the asset does not point into the pack's memory.
Bytes WeekAssets::Take(WeekPack& pack, const std::string& name, AssetKind kind) {
  auto a = pack.Find(name, kind);
  if (!a || !a->valid()) return nullptr;
  auto text = a->text();
  return std::make_shared<const std::string>(text.data(), text.size());
}

// The cast needs no runtime check: the kind is part of the key, and each kind is stored with one
// type.
template <class T>
static std::shared_ptr<T> Cached(std::map<std::pair<std::string, AssetKind>, std::shared_ptr<Asset>>& m,
                                 const std::string& name, AssetKind kind) {
  auto it = m.find({name, kind});
  if (it == m.end()) return nullptr;
  return std::static_pointer_cast<T>(it->second);
}

std::shared_ptr<Sprite> WeekAssets::Picture(WeekPack& pack, const std::string& name) {
  if (auto s = Cached<brivo::Sprite>(taken_, name, AssetKind::Picture)) return s;
  Bytes b = Take(pack, name, AssetKind::Picture);
  // A miss is not remembered; the next request searches the pack again.
  if (!b) return nullptr;
  auto s = std::make_shared<brivo::Sprite>(name, std::move(b));
  taken_[{name, AssetKind::Picture}] = s;
  return s;
}

std::shared_ptr<AudioClip> WeekAssets::Audio(WeekPack& pack, const std::string& name) {
  if (auto s = Cached<AudioClip>(taken_, name, AssetKind::Audio)) return s;
  Bytes b = Take(pack, name, AssetKind::Audio);
  if (!b) return nullptr;
  auto s = std::make_shared<AudioClip>(name, std::move(b));
  taken_[{name, AssetKind::Audio}] = s;
  return s;
}

std::shared_ptr<VideoClip> WeekAssets::Video(WeekPack& pack, const std::string& name) {
  if (auto s = Cached<VideoClip>(taken_, name, AssetKind::Video)) return s;
  Bytes b = Take(pack, name, AssetKind::Video);
  if (!b) return nullptr;
  auto s = std::make_shared<VideoClip>(name, std::move(b));
  taken_[{name, AssetKind::Video}] = s;
  return s;
}

std::optional<std::string> WeekAssets::Text(WeekPack& pack, const std::string& name) {
  Bytes b = Take(pack, name, AssetKind::Text);
  if (!b) return std::nullopt;
  return *b;
}

void WeekAssets::ReleaseAll() {
  // Clearing the map would drop just this reference; screens may hold others, so each asset is
  // emptied first.
  for (auto& [k, a] : taken_) a->Release();
  taken_.clear();
}

}  // namespace brivo
