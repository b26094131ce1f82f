/*
 * Carries scenes and their objects from loading to deletion. A requested name waits in pending_
 * until EndOfFrame, which first deletes the objects queued by Destroy and then builds the new
 * scene and swaps it in through SetActiveScene. Lookups and root walks cover two scenes, the
 * persistent one first and then the replaceable active one. Components are woken through a flag of
 * their own, so Awake runs once however often a subtree is visited.
 */
#include "engine/scene_manager.h"

#include <filesystem>

#include "engine/engine_context.h"
#include "engine/engine_events.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/resources.h"

namespace brivo {

// An empty pending_ means that nothing is requested, so passing an empty name withdraws an earlier
// request.
void SceneManager::LoadScene(const std::string& name) { pending_ = name; }

void SceneManager::EndOfFrame() {
  FlushDestroys();
  if (!pending_.empty() && (!may_load || may_load(pending_))) {
    std::string name = std::move(pending_);
    // Cleared before the load because Awake or a load handler may call LoadScene again; that new
    // request has to survive until the next frame end.
    pending_.clear();
    DoLoad(name);
  }
}

// Returns an empty string when CheckKey objects to the name or no root has the file. Roots are
// tried in order and the first hit wins. The error_code form makes an unreadable path count as a
// miss instead of throwing.
std::string SceneManager::SceneFile(const std::string& name) const {
  if (!Resources::CheckKey("scenes/" + name).empty()) return {};
  for (auto& root : Resources::Roots()) {
    std::filesystem::path p = std::filesystem::path(root) / "scenes" / (name + ".json");
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

std::unique_ptr<Scene> SceneManager::BuildScene(const std::string& name) const {
  std::string file = SceneFile(name);
  if (file.empty()) throw SceneLoadError("no scene file for scene '" + name + "'");
  std::optional<std::string> text = files::ReadAll(file);
  if (!text) throw SceneLoadError("scene file '" + file + "' could not be read");
  return LoadSceneFromJson(name, *text, file);
}

void SceneManager::DoLoad(const std::string& name) {
  std::unique_ptr<Scene> next;
  try {
    // The new scene is built completely before the active one is touched, so a failure here has
    // nothing to undo. Other exception types pass through to the caller.
    next = BuildScene(name);
  } catch (const SceneLoadError& e) {
    // The current scene stays: a child is never left on a blank screen.
    Log::Info("Scene could not be loaded: ", name, " (", e.what(), ")");
    RaiseEvent<SceneLoadFailedEvent>(name, e.what());
    return;
  }
  SetActiveScene(std::move(next));
}

Scene& SceneManager::SetActiveScene(std::unique_ptr<Scene> s) {
  active_.reset();  // the old scene's objects, components and routines end here
  active_ = std::move(s);
  // Set before the wake-up so that objects added by an Awake call are treated as additions to a
  // live scene.
  active_->SetLive(true);
  // A root may move itself to the persistent scene while it wakes: walk a snapshot.
  std::vector<Ref<SceneObject>> roots;
  for (auto& r : active_->roots()) roots.emplace_back(r.get());
  // A Ref is empty once its object is gone, which happens when an earlier root's Awake deletes a
  // later root.
  for (auto& r : roots)
    if (r) Awaken(r.get());
  Log::Info("Scene loaded: ", active_->name());
  // Kept for the comparison below and not dereferenced, since a handler may replace and delete
  // this scene.
  Scene* loaded = active_.get();
  sceneLoaded.Raise(*active_);
  // After the handlers: the screen flow has handed the screen its state by now. A handler
  // that put another scene in place has raised that one's.
  if (active_.get() == loaded) RaiseEvent<SceneLoadedEvent>(active_->name(), active_->state());
  return *active_;
}

void SceneManager::AwakenComponent(Component* c) {
  if (!c->awoken_) {
    // Set before the call, so that an Awake which leads back here doesn't run a second time.
    c->awoken_ = true;
    c->Awake();
  }
  if (c->enabled && c->IsActiveAndEnabled()) c->OnEnable();
}

// Wakes an object's own components before its children. An inactive object is skipped with its
// whole subtree, whose components stay unawoken until a later call finds it active. Only
// activeSelf is tested, so the caller answers for the ancestors.
void SceneManager::Awaken(SceneObject* o) {
  if (!o->activeSelf()) return;
  // Index loops: Awake may add components or children.
  for (size_t i = 0; i < o->components().size(); i++) {
    Component* c = o->components()[i].get();
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
      if (c->IsActiveAndEnabled()) c->OnEnable();
    }
  }
  for (size_t i = 0; i < o->ChildCount(); i++) Awaken(o->Child(i));
}

namespace {
SceneObject* FindIn(const Scene& s, const std::string& name_or_path) {
  size_t slash = name_or_path.find('/');
  struct Walk {
    static SceneObject* ByName(SceneObject* o, const std::string& n) {
      if (!o->activeSelf()) return nullptr;
      if (o->name() == n) return o;
      for (auto& c : o->children())
        if (auto* f = ByName(c.get(), n)) return f;
      return nullptr;
    }
    // The first step may match at any depth, not just at a root. For "A/B/C", first is "A" and
    // rest is "B/C"; if rest doesn't lead to an active object, the search goes on below.
    static SceneObject* ByPath(SceneObject* o, const std::string& first, const std::string& rest) {
      if (!o->activeSelf()) return nullptr;
      if (o->name() == first) {
        SceneObject* f = o->Find(rest);
        if (f && f->activeInHierarchy()) return f;
      }
      for (auto& c : o->children())
        if (auto* f = ByPath(c.get(), first, rest)) return f;
      return nullptr;
    }
  };
  for (auto& r : s.roots()) {
    SceneObject* f = slash == std::string::npos
                         ? Walk::ByName(r.get(), name_or_path)
                         : Walk::ByPath(r.get(), name_or_path.substr(0, slash), name_or_path.substr(slash + 1));
    if (f && !f->destroy_pending()) return f;
  }
  return nullptr;
}
}  // namespace

SceneObject* SceneManager::Find(const std::string& name_or_path) const {
  if (auto* f = FindIn(persistent_, name_or_path)) return f;
  return active_ ? FindIn(*active_, name_or_path) : nullptr;
}

void SceneManager::DontDestroyOnLoad(SceneObject* o) {
  while (o->parent()) o = o->parent();
  Scene* s = o->scene();
  if (!s || s == &persistent_) return;
  bool live = s->live();
  auto self = s->TakeRoot(o);
  // The persistent scene becomes live before AddRoot, so the moved object arrives in a scene with
  // the right state. Being live isn't withdrawn when a later object comes from a scene that isn't.
  persistent_.SetLive(live || persistent_.live());
  persistent_.AddRoot(std::move(self));
}

void SceneManager::Destroy(SceneObject* o) {
  if (!o || o->destroy_pending_) return;
  o->destroy_pending_ = true;
  destroy_queue_.emplace_back(o);
}

void SceneManager::FlushDestroys() {
  // The queue is moved out first: a destructor that calls Destroy then adds to a fresh list,
  // handled at the next flush, and doesn't disturb this loop.
  auto queue = std::move(destroy_queue_);
  destroy_queue_.clear();
  for (auto& r : queue) {
    SceneObject* o = r.get();
    if (!o) continue;  // went with an ancestor or its scene
    auto owned = o->Detach();
    owned.reset();
  }
}

// Without a parent the copy becomes a root of the active scene, which must exist then. In a scene
// that isn't live the copy stays asleep until SetActiveScene wakes the roots.
SceneObject* SceneManager::Instantiate(const SceneObject& original, SceneObject* parent) {
  auto copy = original.CloneTree();
  SceneObject* raw = parent ? parent->AddChild(std::move(copy)) : active_->AddRoot(std::move(copy));
  Scene* s = raw->scene();
  if (s && s->live() && raw->activeInHierarchy()) Awaken(raw);
  return raw;
}

void SceneManager::ForEachRoot(const std::function<void(SceneObject*)>& fn) const {
  // Index loops: the callback may add or reorder roots.
  for (size_t i = 0; i < persistent_.RootCount(); i++) fn(persistent_.Root(i));
  if (active_)
    for (size_t i = 0; i < active_->RootCount(); i++) fn(active_->Root(i));
}

// The active scene goes before the persistent one, and the queue is cleared after both, dropping
// anything their destructors queued. may_load keeps its value.
void SceneManager::Reset() {
  active_.reset();
  while (persistent_.RootCount() > 0) persistent_.TakeRoot(persistent_.Root(0)).reset();
  persistent_.SetLive(false);
  pending_.clear();
  destroy_queue_.clear();
  sceneLoaded.Clear();
}

}  // namespace brivo
