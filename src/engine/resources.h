#pragma once
// Built-in resources, found by key ("Sounds/error") and kind under the resource roots.
// Keys are checked: nothing outside a root is ever opened.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets.h"

namespace brivo {

class Resources {
 public:
  // Later roots are searched after earlier ones (committed assets, then generated content).
  static void SetRoots(std::vector<std::string> roots);
  static const std::vector<std::string>& Roots();

  // Null when the key is refused, missing, or names only an asset of another kind.
  static std::shared_ptr<Sprite> LoadSprite(const std::string& key);
  static std::shared_ptr<AudioClip> LoadAudio(const std::string& key);
  static std::shared_ptr<VideoClip> LoadVideo(const std::string& key);
  static std::shared_ptr<TextAsset> LoadText(const std::string& key);
  static std::shared_ptr<Material> LoadMaterial(const std::string& key);

  template <class T>
  static std::shared_ptr<T> Load(const std::string& key);

  static std::optional<std::string> FindFile(const std::string& key, AssetKind kind);
  static bool Exists(const std::string& key, AssetKind kind) { return FindFile(key, kind).has_value(); }
  // Empty when the key is acceptable, else the reason it is refused.
  static std::string CheckKey(const std::string& key);
  static const std::vector<std::string>& Extensions(AssetKind kind);
  static void ClearCache();
};

template <>
inline std::shared_ptr<Sprite> Resources::Load<Sprite>(const std::string& k) { return LoadSprite(k); }
template <>
inline std::shared_ptr<AudioClip> Resources::Load<AudioClip>(const std::string& k) { return LoadAudio(k); }
template <>
inline std::shared_ptr<VideoClip> Resources::Load<VideoClip>(const std::string& k) { return LoadVideo(k); }
template <>
inline std::shared_ptr<TextAsset> Resources::Load<TextAsset>(const std::string& k) { return LoadText(k); }
template <>
inline std::shared_ptr<Material> Resources::Load<Material>(const std::string& k) { return LoadMaterial(k); }

}  // namespace brivo
