#pragma once
// Scene objects: a tree of named objects with a pose, a layout rectangle and components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace brivo {

class Scene;

class SceneObject : public Lifetime {
 public:
  explicit SceneObject(std::string name = "Object");
  ~SceneObject() override;
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }

  // Tree.
  SceneObject* parent() const { return parent_; }
  size_t ChildCount() const { return children_.size(); }
  SceneObject* Child(size_t i) const { return children_[i].get(); }
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  SceneObject* AddChild(std::unique_ptr<SceneObject> child, int index = -1);
  SceneObject* CreateChild(std::string name);
  // Moves this object under another parent (nullptr: a root of its scene), keeping its
  // absolute pose when keep_world is set.
  void SetParent(SceneObject* new_parent, bool keep_world = true);
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  // Direct or nested child by path relative to this object ("Frame/WeekNumber").
  SceneObject* Find(std::string_view path) const;
  bool IsAncestorOf(const SceneObject* o) const;
  std::string Path() const;  // from the scene root, "Canvas/Frame/WeekNumber"

  Scene* scene() const;

  // Activity.
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool on);

  // Pose relative to the parent.
  Vec3 localPosition;
  Quat localRotation;
  Vec3 localScale{1, 1, 1};
  // Absolute pose.
  Vec3 position() const;
  void SetPosition(Vec3 world);
  Quat rotation() const;
  void SetRotation(Quat world);
  Vec3 lossyScale() const;
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }
  void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
  Vec3 localEulerAngles() const { return localRotation.EulerAngles(); }
  void SetLocalEulerAngles(Vec3 e) { localRotation = Quat::Euler(e); }

  // Layout rectangle in design units around the position, placed by the pivot.
  Vec2 size;
  Vec2 pivot{0.5f, 0.5f};
  bool is_rect = true;

  // Components.
  Component* AddComponent(std::unique_ptr<Component> c);
  template <class T, class... A>
  T* AddComponent(A&&... args) {
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<A>(args)...)));
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool include_inactive = false);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  void RemoveComponent(Component* c);  // immediate; use only outside the frame's walk

  // A deep copy of this object and its subtree with fresh components (not yet awake).
  std::unique_ptr<SceneObject> CloneTree() const;

  bool destroy_pending() const { return destroy_pending_; }

 private:
  friend class Scene;
  friend class SceneManager;
  void PropagateActive(bool was_active);
  std::unique_ptr<SceneObject> Detach();

  std::string name_;
  SceneObject* parent_ = nullptr;
  Scene* scene_ = nullptr;  // set on roots only
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool active_ = true;
  bool destroy_pending_ = false;
};

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool include_inactive) {
  std::vector<T*> out;
  struct Walk {
    static void Go(SceneObject* o, bool inc, std::vector<T*>& out) {
      if (!inc && !o->activeSelf()) return;
      for (auto& c : o->components())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
      for (auto& ch : o->children()) Go(ch.get(), inc, out);
    }
  };
  Walk::Go(this, include_inactive, out);
  return out;
}

}  // namespace brivo
