#pragma once
// A loaded scene: its name and its root objects.
#include <memory>
#include <string>
#include <vector>

#include "platform/object.h"

namespace brivo {

class Scene {
 public:
  explicit Scene(std::string name) : name_(std::move(name)) {}
  ~Scene();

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

 private:
  std::string name_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  bool live_ = false;
};

}  // namespace brivo
