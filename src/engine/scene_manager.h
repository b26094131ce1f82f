#pragma once
// Loads scenes (deferred to the end of the frame), keeps objects alive across loads,
// finds objects, and destroys them at the end of the frame.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/scene.h"

namespace brivo {

class SceneManager {
 public:
  // Replaces the current scene after this frame's work; the last request of a frame wins.
  void LoadScene(const std::string& name);
  bool HasPendingLoad() const { return !pending_.empty(); }
  const std::string& PendingLoad() const { return pending_; }
  // Frame end: destroys what was marked, then performs a requested load.
  void EndOfFrame();
  // Whether a requested scene may load yet (files it needs still arriving, in the browser):
  // a refused load stays requested and is asked again at the next frame end. Unset: always.
  std::function<bool(const std::string& name)> may_load;

  // Raised after a scene has loaded and its objects are awake.
  Event<Scene&> sceneLoaded;

  Scene* ActiveScene() const { return active_.get(); }
  Scene& PersistentScene() { return persistent_; }
  // Replaces the active scene by one built in code (tests, fixtures); awakens it and
  // raises sceneLoaded like a load from a file.
  Scene& SetActiveScene(std::unique_ptr<Scene> s);

  // Active objects by name, or by path from a root ("ImageArea/Image"), in the
  // persistent scene and then the active one.
  SceneObject* Find(const std::string& name_or_path) const;
  void DontDestroyOnLoad(SceneObject* root);
  void Destroy(SceneObject* o);
  void FlushDestroys();
  // Clones a template under a parent and wakes the copy at once.
  SceneObject* Instantiate(const SceneObject& original, SceneObject* parent);

  // Calls Awake (once) and then OnEnable on the active components of a subtree.
  void Awaken(SceneObject* o);
  void AwakenComponent(Component* c);

  // Every object of the persistent and the active scene, in drawing order.
  void ForEachRoot(const std::function<void(SceneObject*)>& fn) const;

  // Where scene files are found: "<root>/scenes/<Name>.json" for each resource root.
  std::string SceneFile(const std::string& name) const;
  // Builds a scene from its file; throws SceneLoadError with file, JSON path and cause.
  std::unique_ptr<Scene> BuildScene(const std::string& name) const;

  void Reset();  // drops every scene (tests, shutdown)

 private:
  void DoLoad(const std::string& name);
  std::unique_ptr<Scene> active_;
  Scene persistent_{"DontDestroyOnLoad"};
  std::string pending_;
  std::vector<Ref<SceneObject>> destroy_queue_;
};

// Builds a scene from JSON text (the scene file format).
std::unique_ptr<Scene> LoadSceneFromJson(const std::string& name, const std::string& text,
                                         const std::string& file);

}  // namespace brivo
