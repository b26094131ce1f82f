#pragma once
// A loaded scene: its name, its root objects and the engine it was made in.
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"

namespace brivo {

class EngineContext;

class Scene {
 public:
  // Belongs to the current engine.
  explicit Scene(std::string name);
  ~Scene();

  // The engine whose services its components use.
  EngineContext& engine() const { return *engine_; }

  const std::string& name() const { return name_; }
  size_t RootCount() const { return roots_.size(); }
  SceneObject* Root(size_t i) const { return roots_[i].get(); }
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }

  SceneObject* AddRoot(std::unique_ptr<SceneObject> o, int index = -1);
  std::unique_ptr<SceneObject> TakeRoot(SceneObject* o);
  int RootIndex(const SceneObject* o) const;
  void SetRootIndex(SceneObject* o, int index);

  // True once Awake has run on the scene's objects: later additions wake at once.
  bool live() const { return live_; }
  void SetLive(bool on) { live_ = on; }

  // The state string its screen was started with ("intro", "no_sound"...); the engine
  // only reports it.
  const std::string& state() const { return state_; }
  void SetState(std::string s) { state_ = std::move(s); }

 private:
  std::string name_;
  std::string state_;
  EngineContext* engine_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  bool live_ = false;
};

}  // namespace brivo
