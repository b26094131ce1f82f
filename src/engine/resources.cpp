/*
 * Finds resource files by checked key and kind, reads them whole and keeps the assets built from
 * them. The typed loaders share one path through LoadCached and differ in the kind and in how they
 * build the asset. Roots and cache belong to the current engine context, so they change with it. A
 * failed load gives null and is not remembered, so the next request searches the disk again.
 */
#include "engine/resources.h"

#include <filesystem>
#include <set>
#include <sstream>

#include "engine/engine_context.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/value.h"

namespace brivo {
namespace fs = std::filesystem;

namespace {
struct ResourceState {
  std::vector<std::string> roots;
  // The kind is part of the cache key, so a sound and a text may share a name.
  std::map<std::pair<std::string, AssetKind>, std::shared_ptr<Asset>> cache;
  // Keys already reported as refused, so that each is logged once; clearing the cache does not
  // forget them.
  std::set<std::string> refused_logged;
};
ResourceState& State() {
  return EngineContext::Current().Service<ResourceState>();
}

// In large reads: through a stream buffer, reading the home screen's files took a browser
// a fifth of a second.
std::optional<std::string> ReadFile(const std::string& path) { return files::ReadAll(path); }
}  // namespace

void Resources::SetRoots(std::vector<std::string> roots) {
  State().roots = std::move(roots);
  // The same key may name a different file under the new roots.
  ClearCache();
}
const std::vector<std::string>& Resources::Roots() { return State().roots; }
// Drops only the cache's own hold: assets still in use live on, and a later load of the same key
// builds a second object.
void Resources::ClearCache() { State().cache.clear(); }

const std::vector<std::string>& Resources::Extensions(AssetKind kind) {
  // The order matters: within one root, a key with both an .xml and a .txt file gives the .xml.
  static const std::vector<std::string> picture{".png"}, text{".xml", ".txt", ".vtt"},
      audio{".ogg", ".wav"}, video{".mp4"}, material{".json"};
  switch (kind) {
    case AssetKind::Picture: return picture;
    case AssetKind::Text: return text;
    case AssetKind::Audio: return audio;
    case AssetKind::Video: return video;
    case AssetKind::Material: return material;
  }
  return text;
}

std::string Resources::CheckKey(const std::string& key) {
  // Must come first, as front() and back() below need a character to read.
  if (key.empty()) return "empty key";
  if (key.find('\\') != std::string::npos) return "backslash in key";
  if (key.front() == '/') return "absolute path";
  if (key.find('\0') != std::string::npos) return "NUL in key";
  if (key.size() > 1 && key[1] == ':') return "drive letter";
  std::stringstream ss(key);
  std::string part;
  while (std::getline(ss, part, '/')) {
    // Only a whole segment counts: "a/../b" is refused, "a..b" is not.
    if (part == "..") return "'..' in key";
    if (part.empty() || part == ".") return "empty or '.' path segment";
  }
  // getline yields no empty last part, so "Sounds/" passes the loop as just "Sounds" and needs
  // this test.
  if (key.back() == '/') return "empty or '.' path segment";
  return {};
}

std::optional<std::string> Resources::FindFile(const std::string& key, AssetKind kind) {
  std::string why = CheckKey(key);
  if (!why.empty()) {
    if (State().refused_logged.insert(key).second)
      Log::Info("Resource key refused: ", key, " (", why, ")");
    return std::nullopt;
  }
  // Roots are the outer loop, so any extension in an earlier root beats every extension in a later
  // one.
  for (auto& root : State().roots)
    for (auto& ext : Extensions(kind)) {
      fs::path p = fs::path(root) / (key + ext);
      // With an error code, a path that cannot be examined counts as not found instead of
      // throwing.
      std::error_code ec;
      if (fs::is_regular_file(p, ec)) return p.string();
    }
  return std::nullopt;
}

namespace {
template <class T, class Make>
std::shared_ptr<T> LoadCached(const std::string& key, AssetKind kind, Make make) {
  auto& cache = State().cache;
  auto it = cache.find({key, kind});
  // The cast relies on each kind being loaded as one asset type only; a second type for the same
  // kind would break it.
  if (it != cache.end()) return std::static_pointer_cast<T>(it->second);
  auto path = Resources::FindFile(key, kind);
  if (!path) return nullptr;
  // Which files a run reads: the browser build downloads those of the first screens first.
  Log::Debug("Resource read: ", *path);
  auto data = ReadFile(*path);
  if (!data) {
    Log::Warn("Resource could not be read: ", *path);
    return nullptr;
  }
  std::shared_ptr<T> asset = make(std::make_shared<const std::string>(std::move(*data)));
  // The builder may return null, as for a material that does not parse; that file is read and
  // reported again on the next request.
  if (asset) cache[{key, kind}] = asset;
  return asset;
}
}  // namespace

std::shared_ptr<Sprite> Resources::LoadSprite(const std::string& key) {
  // A picture asked for is about to be shown (a scene being read names it): its decoding
  // starts now, beside the rest of the screen's building.
  auto sprite = LoadCached<Sprite>(key, AssetKind::Picture,
                                   [&](Bytes b) { return std::make_shared<Sprite>(key, std::move(b)); });
  // Runs for a cached sprite too, not only for one just read.
  if (sprite) sprite->Prefetch();
  return sprite;
}
std::shared_ptr<AudioClip> Resources::LoadAudio(const std::string& key) {
  return LoadCached<AudioClip>(
      key, AssetKind::Audio, [&](Bytes b) { return std::make_shared<AudioClip>(key, std::move(b)); });
}
std::shared_ptr<VideoClip> Resources::LoadVideo(const std::string& key) {
  return LoadCached<VideoClip>(
      key, AssetKind::Video, [&](Bytes b) { return std::make_shared<VideoClip>(key, std::move(b)); });
}
std::shared_ptr<TextAsset> Resources::LoadText(const std::string& key) {
  // The text asset gets its own copy of the characters, as the shared bytes are const.
  return LoadCached<TextAsset>(
      key, AssetKind::Text, [&](Bytes b) { return std::make_shared<TextAsset>(key, std::string(*b)); });
}
std::shared_ptr<Material> Resources::LoadMaterial(const std::string& key) {
  return LoadCached<Material>(key, AssetKind::Material, [&](Bytes b) -> std::shared_ptr<Material> {
    std::string err;
    auto v = ParseJson(*b, key, &err);
    if (!v) {
      Log::Warn("Material could not be read: ", key, " (", err, ")");
      return nullptr;
    }
    auto m = std::make_shared<Material>(key);
    const Value* c = v->Get("color");
    // Without a colour of at least three entries the material keeps its default one and still
    // counts as loaded. A missing fourth entry means alpha 1.
    if (c && c->IsArray() && c->Size() >= 3) {
      m->color = {c->At(0).Number(), c->At(1).Number(), c->At(2).Number(),
                  c->Size() > 3 ? c->At(3).Number() : 1.0f};
    }
    return m;
  });
}

}  // namespace brivo
