#pragma once
// Components: the behaviour attached to scene objects. The frame loop calls the hooks;
// routines started by a component end with it.
#include <memory>
#include <string>

#include "engine/math.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace brivo {

class EngineContext;
class SceneObject;

struct PointerEvent {
  Vec2 screen;  // pixels, origin bottom-left, y up
  Vec2 design;  // design space, origin bottom-left, y up
};

class Component : public Lifetime {
 public:
  Component() = default;
  Component(const Component& o);
  Component& operator=(const Component&) = delete;
  ~Component() override;

  SceneObject& object() const { return *object_; }
  bool HasObject() const { return object_ != nullptr; }
  // The engine of the component's scene (the current one while it is in none).
  EngineContext& engine() const;

  bool enabled = true;
  // Enabled and on an object that is active in the hierarchy.
  bool IsActiveAndEnabled() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnGUI() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationQuit() {}

  // Pointer handlers; an object takes pointer input when one of its components wants it.
  virtual bool WantsPointer() const { return false; }
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  // A press by a second finger while the pointer is held elsewhere (no release follows).
  virtual void OnExtraPress(const PointerEvent&) {}

  // Whether a press on its object is drawn pressed (buttons, items to touch).
  virtual bool ShowsPress() const { return false; }

  // How opaque this component draws its object and everything under it (1: as it is).
  virtual float DrawOpacity() const { return 1.0f; }

  virtual std::unique_ptr<Component> Clone() const = 0;
  virtual const char* TypeName() const = 0;

  RoutineId StartRoutine(Routine r, std::string name = {});
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

  std::string ToString() const;  // "ObjectName (TypeName)"

 private:
  friend class SceneObject;
  friend class FrameLoop;
  friend class SceneManager;
  SceneObject* object_ = nullptr;
  RoutineScheduler* routines_ = nullptr;  // where its routines run, once it started one
  bool started_ = false;
  bool awoken_ = false;
};

// CRTP helper: cloning by copy and the registered type name.
template <class T, class Base = Component>
class ComponentOf : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<T>(static_cast<const T&>(*this));
  }
  const char* TypeName() const override { return T::kTypeName; }
};

}  // namespace brivo
