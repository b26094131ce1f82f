/*
 * Keeps the tree of scene objects: who owns whom, where each one is, and when its components are
 * told about changes. A parent owns its children and a scene owns its roots; only a root stores
 * the scene pointer, so lookups climb to the top. Poses are stored relative to the parent, and
 * absolute ones are computed on demand through the same chain. Changes of activity or parent
 * record the old state first, alter the tree, then let PropagateActive compare and send wake,
 * enable and disable calls, which happens only in a live scene.
 */
#include "engine/object.h"

#include <algorithm>
#include <stdexcept>

#include "engine/engine_context.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/scene_manager.h"

namespace brivo {

// ---- Component ----------------------------------------------------------------------

Component::Component(const Component& o) : Lifetime(o), enabled(o.enabled) {}

// Routines are registered with this component as owner, so they are stopped here, before the owner
// pointer goes stale.
Component::~Component() {
  EndLife();
  StopAllRoutines();
}

// An object outside a scene has no engine of its own, so the current context stands in.
EngineContext& Component::engine() const {
  Scene* s = object_ ? object_->scene() : nullptr;
  return s ? s->engine() : EngineContext::Current();
}

bool Component::IsActiveAndEnabled() const {
  return enabled && object_ && object_->activeInHierarchy() && !object_->destroy_pending();
}

// The scheduler is looked up on the first start and then kept, so later stops reach the same one
// even if the component has since left its scene. An empty name becomes the ToString form, such as
// "Door (Mover)".
RoutineId Component::StartRoutine(Routine r, std::string name) {
  if (name.empty()) name = ToString();
  if (!routines_) routines_ = &engine().routines;
  return routines_->Start(std::move(r), this, std::move(name));
}

void Component::StopRoutine(RoutineId id) {
  if (routines_) routines_->Stop(id);
}
void Component::StopAllRoutines() {
  if (routines_) routines_->StopOwnedBy(this);
}

std::string Component::ToString() const {
  return Cat(object_ ? object_->name() : std::string("(none)"), " (", TypeName(), ")");
}

// ---- SceneObject --------------------------------------------------------------------

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

// OnDestroy goes only to components that woke, and runs while this object's children and
// components still exist. Descendants get theirs afterwards, as the children are cleared.
SceneObject::~SceneObject() {
  EndLife();
  for (auto& c : components_)
    if (c->awoken_) c->OnDestroy();
  // Children first, then our components, so nothing sees a half-torn parent.
  children_.clear();
  components_.clear();
}

Scene* SceneObject::scene() const {
  const SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return o->scene_;
}

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

// Walks parent before children. An object whose own flag is off ends the walk for its subtree,
// since its components were not effectively active before and won't be after.
static void CallEnable(SceneObject* o, bool enable) {
  if (!o->activeSelf()) return;
  for (auto& c : o->components())
    if (c->enabled) {
      if (enable)
        c->OnEnable();
      else
        c->OnDisable();
    }
  for (auto& ch : o->children()) CallEnable(ch.get(), enable);
}

void SceneObject::SetActive(bool on) {
  if (active_ == on) return;
  // Must be read before the flag changes, as PropagateActive needs the old effective state to
  // compare with.
  bool was = activeInHierarchy();
  active_ = on;
  PropagateActive(was);
}

// Takes the effective state from before the change. If an inactive ancestor hides this object both
// before and after, nothing has changed for its components and no calls are made.
void SceneObject::PropagateActive(bool was_active) {
  bool now = activeInHierarchy();
  Scene* s = scene();
  if (was_active == now || !s || !s->live()) return;
  // Components that never woke (object created inactive) wake on first activation.
  if (now) s->engine().scenes.Awaken(this);
  // When switching off, active_ is already false and CallEnable would return at once, so no
  // OnDisable would be sent. The flag is raised for the walk and then put back.
  bool saved = active_;
  active_ = true;  // let CallEnable walk this object itself
  CallEnable(this, now);
  active_ = saved;
}

// An index outside 0 to the child count appends. The scene pointer is cleared because only roots
// may hold one. No wake or enable calls are made here; SetParent sends them after its move.
SceneObject* SceneObject::AddChild(std::unique_ptr<SceneObject> child, int index) {
  SceneObject* raw = child.get();
  raw->parent_ = this;
  raw->scene_ = nullptr;
  if (index < 0 || index > static_cast<int>(children_.size()))
    children_.push_back(std::move(child));
  else
    children_.insert(children_.begin() + index, std::move(child));
  return raw;
}

SceneObject* SceneObject::CreateChild(std::string name) {
  return AddChild(std::make_unique<SceneObject>(std::move(name)));
}

// Ownership passes to the caller, so dropping the result destroys the object and its subtree.
std::unique_ptr<SceneObject> SceneObject::Detach() {
  if (parent_) {
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [this](auto& p) { return p.get() == this; });
    std::unique_ptr<SceneObject> self = std::move(*it);
    sib.erase(it);
    parent_ = nullptr;
    return self;
  }
  if (scene_) {
    Scene* s = scene_;
    scene_ = nullptr;
    return s->TakeRoot(this);
  }
  throw std::logic_error("SceneObject::Detach: object is not in a tree: " + name_);
}

void SceneObject::SetParent(SceneObject* new_parent, bool keep_world) {
  if (new_parent == parent_) return;
  // A cycle would leave the subtree owning itself and make the climbs to the root endless.
  if (new_parent && (new_parent == this || IsAncestorOf(new_parent)))
    throw std::logic_error("SceneObject::SetParent would make a cycle: " + name_);
  // Pose, scene and activity are all read through the parent chain, so they are taken before
  // Detach cuts it.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  Scene* s = scene();
  bool was_active = activeInHierarchy();
  auto self = Detach();
  if (new_parent) {
    new_parent->AddChild(std::move(self));
  } else {
    if (!s) throw std::logic_error("SceneObject::SetParent(nullptr) outside a scene: " + name_);
    s->AddRoot(std::move(self));
  }
  if (keep_world) {
    SetPosition(wp);
    SetRotation(wr);
    // Divides out the new parent's scale: a world scale of 2 under a parent of scale 4 becomes 0.5
    // locally. A zero parent scale gives 0 rather than infinity.
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    localScale = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
  }
  PropagateActive(was_active);
}

// A root asks its scene; an object in no tree reports 0.
int SceneObject::SiblingIndex() const {
  if (parent_) {
    for (size_t i = 0; i < parent_->children_.size(); i++)
      if (parent_->children_[i].get() == this) return static_cast<int>(i);
    return -1;
  }
  return scene_ ? scene_->RootIndex(this) : 0;
}

void SceneObject::SetSiblingIndex(int index) {
  if (!parent_) {
    if (scene_) scene_->SetRootIndex(this, index);
    return;
  }
  auto& sib = parent_->children_;
  int cur = SiblingIndex();
  auto self = std::move(sib[cur]);
  sib.erase(sib.begin() + cur);
  // The index counts positions after this object has been removed: in A, B, C, moving A to 2 gives
  // B, C, A.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, std::move(self));
}

void SceneObject::SetAsLastSibling() {
  if (parent_)
    SetSiblingIndex(static_cast<int>(parent_->children_.size()) - 1);
  else if (scene_)
    scene_->SetRootIndex(this, static_cast<int>(scene_->RootCount()) - 1);
}

// Matches names exactly, inactive children included, and the first of several equal names wins
// without backtracking. Empty parts are skipped, so "A//B" equals "A/B" and an empty path returns
// this object.
SceneObject* SceneObject::Find(std::string_view path) const {
  const SceneObject* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    const SceneObject* next = nullptr;
    for (auto& ch : cur->children_)
      if (ch->name_ == part) {
        next = ch.get();
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<SceneObject*>(cur);
}

// Strict: an object is not its own ancestor, which is why SetParent tests for itself separately.
bool SceneObject::IsAncestorOf(const SceneObject* o) const {
  for (const SceneObject* p = o ? o->parent_ : nullptr; p; p = p->parent_)
    if (p == this) return true;
  return false;
}

std::string SceneObject::Path() const {
  return parent_ ? parent_->Path() + "/" + name_ : name_;
}

// Multiplies scales along the chain and ignores rotations, so it is only approximate when a turned
// object sits under an unevenly scaled parent.
Vec3 SceneObject::lossyScale() const {
  Vec3 s = localScale;
  for (const SceneObject* p = parent_; p; p = p->parent_) s = s.Mul(p->localScale);
  return s;
}

Quat SceneObject::rotation() const {
  return parent_ ? parent_->rotation() * localRotation : localRotation;
}

// Solves parent * local = world for local; normalising keeps rounding errors from building up.
void SceneObject::SetRotation(Quat world) {
  localRotation = parent_ ? (parent_->rotation().Inverse() * world).Normalized() : world;
}

// Applies scale, then rotation, then position, and passes the result up. With scale 2 and position
// (5, 0, 0), the local point (1, 0, 0) becomes (7, 0, 0) in the parent's space.
Vec3 SceneObject::TransformPoint(Vec3 local) const {
  // Most objects are not turned, and every drawn corner of every frame comes through here.
  const Vec3 scaled = local.Mul(localScale);
  const bool turned = localRotation.x != 0 || localRotation.y != 0 || localRotation.z != 0 || localRotation.w != 1;
  Vec3 p = localPosition + (turned ? localRotation.Rotate(scaled) : scaled);
  return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse, outermost ancestor first. An axis scaled to 0 can't be undone
// and yields 0.
Vec3 SceneObject::InverseTransformPoint(Vec3 world) const {
  Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  Vec3 q = localRotation.Inverse().Rotate(p - localPosition);
  auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  return {div(q.x, localScale.x), div(q.y, localScale.y), div(q.z, localScale.z)};
}

Vec3 SceneObject::position() const {
  return parent_ ? parent_->TransformPoint(localPosition) : localPosition;
}

void SceneObject::SetPosition(Vec3 world) {
  localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

// Wakes the component at once only in a live scene with the object effectively active; otherwise
// it waits, for instance for the first activation through PropagateActive.
Component* SceneObject::AddComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->object_ = this;
  raw->started_ = false;
  raw->awoken_ = false;
  components_.push_back(std::move(c));
  Scene* s = scene();
  if (s && s->live() && activeInHierarchy()) s->engine().scenes.AwakenComponent(raw);
  return raw;
}

void SceneObject::RemoveComponent(Component* c) {
  std::erase_if(components_, [c](auto& p) { return p.get() == c; });
}

std::unique_ptr<SceneObject> SceneObject::CloneTree() const {
  auto o = std::make_unique<SceneObject>(name_);
  o->localPosition = localPosition;
  o->localRotation = localRotation;
  o->localScale = localScale;
  o->size = size;
  o->pivot = pivot;
  o->is_rect = is_rect;
  o->active_ = active_;
  for (auto& c : components_) {
    auto copy = c->Clone();
    // Attached directly rather than through AddComponent, so cloning makes no wake calls. The
    // copied root has no parent or scene until the caller places it.
    copy->object_ = o.get();
    o->components_.push_back(std::move(copy));
  }
  for (auto& ch : children_) o->AddChild(ch->CloneTree());
  return o;
}

// ---- Scene --------------------------------------------------------------------------

Scene::Scene(std::string name) : name_(std::move(name)), engine_(&EngineContext::Current()) {}
// Roots go while the scene's other members still exist, since OnDestroy callbacks can reach the
// scene through their object.
Scene::~Scene() { roots_.clear(); }

SceneObject* Scene::AddRoot(std::unique_ptr<SceneObject> o, int index) {
  SceneObject* raw = o.get();
  raw->parent_ = nullptr;
  raw->scene_ = this;
  if (index < 0 || index > static_cast<int>(roots_.size()))
    roots_.push_back(std::move(o));
  else
    roots_.insert(roots_.begin() + index, std::move(o));
  return raw;
}

// Hands ownership to the caller, or returns null if the object is not a root here.
std::unique_ptr<SceneObject> Scene::TakeRoot(SceneObject* o) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [o](auto& p) { return p.get() == o; });
  if (it == roots_.end()) return nullptr;
  auto self = std::move(*it);
  roots_.erase(it);
  self->scene_ = nullptr;
  return self;
}

int Scene::RootIndex(const SceneObject* o) const {
  for (size_t i = 0; i < roots_.size(); i++)
    if (roots_[i].get() == o) return static_cast<int>(i);
  return -1;
}

// Like SetSiblingIndex, the index is clamped after removal; an object that is not a root here is
// ignored.
void Scene::SetRootIndex(SceneObject* o, int index) {
  int cur = RootIndex(o);
  if (cur < 0) return;
  auto self = std::move(roots_[cur]);
  roots_.erase(roots_.begin() + cur);
  index = std::clamp(index, 0, static_cast<int>(roots_.size()));
  roots_.insert(roots_.begin() + index, std::move(self));
}

}  // namespace brivo
