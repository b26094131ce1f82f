/*
 * Turns scene file values into component field values and looks up the classes those files name.
 * Plain values are written at once, while an object reference is deferred as a fixup, because its
 * target may not exist yet. The caller fills roots before RunFixups, since ResolveObject searches
 * them. Bad input ends in a SceneLoadError that names the file and the place in it.
 */
#include "engine/registry.h"

#include <utility>

#include "engine/engine_context.h"
#include "engine/log.h"

namespace brivo {

void LoadContext::Fail(const Value& at, const std::string& what) const { Fail(at.where(), what); }

void LoadContext::Fail(const std::string& where, const std::string& what) const {
  throw SceneLoadError(file_ + ": " + (where.empty() ? "/" : where) + ": " + what);
}

void LoadContext::RunFixups() {
  // Fixups run in the order they were deferred, so when two target the same field the later one
  // wins.
  for (size_t i = 0; i < fixups_.size(); i++) fixups_[i].run();
  fixups_.clear();
}

void LoadContext::ForgetFixupsIn(const void* begin, const void* end) {
  auto* b = static_cast<const char*>(begin);
  auto* e = static_cast<const char*>(end);
  std::erase_if(fixups_, [&](const Fixup& f) {
    auto* t = static_cast<const char*>(f.target);
    // The range is half open and compared by address, so it also matches a target that lies inside
    // an element. Such a fixup holds a reference into storage the list is about to clear.
    return t >= b && t < e;
  });
}

namespace {
// Gathers all matches, the object itself included, so that the caller can tell a unique name from
// an ambiguous one.
void CollectByName(SceneObject* o, const std::string& name, std::vector<SceneObject*>& out) {
  if (o->name() == name) out.push_back(o);
  for (auto& c : o->children()) CollectByName(c.get(), name, out);
}
}  // namespace

// Does not return null: a failed search throws, so the fixups use the result unchecked.
// "Menu/Play/Icon" splits into the root name "Menu" and the rest "Play/Icon". When roots share a
// name, the first one that has the rest wins.
SceneObject* LoadContext::ResolveObject(const Value& at) const {
  const std::string& path = at.String();
  std::string first = path.substr(0, path.find('/'));
  std::string rest = path.find('/') == std::string::npos ? "" : path.substr(path.find('/') + 1);
  for (SceneObject* r : roots)
    if (r->name() == first) {
      SceneObject* o = rest.empty() ? r : r->Find(rest);
      if (o) return o;
    }
  // Only a bare name gets this second chance, at any depth below the roots.
  if (path.find('/') == std::string::npos) {
    std::vector<SceneObject*> found;
    for (SceneObject* r : roots) CollectByName(r, path, found);
    if (found.size() == 1) return found[0];
    if (found.size() > 1) Fail(at, "object name '" + path + "' is ambiguous; use its path");
  }
  Fail(at, "no object at path '" + path + "'");
}

template <class V>
static float Component(const Value& v, size_t i, LoadContext& ctx) {
  if (!v.At(i).IsNumber()) ctx.Fail(v.At(i), "expected a number");
  return v.At(i).Number();
}

void FieldCodec<Vec2>::Read(Vec2& f, const Value& v, LoadContext& ctx) {
  if (!v.IsArray() || v.Size() != 2) ctx.Fail(v, "expected [x, y]");
  f = {Component<Vec2>(v, 0, ctx), Component<Vec2>(v, 1, ctx)};
}

void FieldCodec<Vec3>::Read(Vec3& f, const Value& v, LoadContext& ctx) {
  if (!v.IsArray() || (v.Size() != 2 && v.Size() != 3)) ctx.Fail(v, "expected [x, y] or [x, y, z]");
  // With two entries z becomes 0, whatever the field held before.
  f = {Component<Vec3>(v, 0, ctx), Component<Vec3>(v, 1, ctx),
       v.Size() == 3 ? Component<Vec3>(v, 2, ctx) : 0.0f};
}

void FieldCodec<Color>::Read(Color& f, const Value& v, LoadContext& ctx) {
  if (v.IsString()) {
    const std::string& s = v.String();
    // Maps a pair of digits to 0..1: "#FF8000" gives 255/255 = 1, 128/255 = about 0.5, and 0, with
    // alpha 1. Call it only after the two checks below, as std::stoi and substr throw errors of
    // their own without a file position.
    auto hex = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0f; };
    if (s.size() != 7 && s.size() != 9) ctx.Fail(v, "expected #RRGGBB or #RRGGBBAA");
    if (s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
      ctx.Fail(v, "expected #RRGGBB or #RRGGBBAA");
    f = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
    return;
  }
  if (!v.IsArray() || (v.Size() != 3 && v.Size() != 4)) ctx.Fail(v, "expected [r, g, b, a] or \"#RRGGBB\"");
  // Array entries are stored as they stand, neither divided by 255 nor clamped.
  f = {Component<Color>(v, 0, ctx), Component<Color>(v, 1, ctx), Component<Color>(v, 2, ctx),
       v.Size() == 4 ? Component<Color>(v, 3, ctx) : 1.0f};
}

void FieldCodec<Ref<SceneObject>>::Read(Ref<SceneObject>& f, const Value& v, LoadContext& ctx) {
  if (v.IsNull()) {
    f = nullptr;
    return;
  }
  if (!v.IsString()) ctx.Fail(v, "expected an object path, found " + v.KindName());
  // The fixup outlives this call, so it keeps its own Value. It refers to the field itself, which
  // must stay at its address until the fixups have run or been forgotten.
  Value at = v;
  ctx.Defer(&f, [&f, at, &ctx] { f = ctx.ResolveObject(at); });
}

const FieldInfo* ComponentInfo::FindField(const std::string& n) const {
  // Goes from the class up to its bases, so a field hides a base field of the same name. The bases
  // are already described, because Register obtains them through Find.
  for (const ComponentInfo* c = this; c; c = c->base)
    for (auto& f : c->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const OpInfo* ComponentInfo::FindOp(const std::string& n) const {
  for (const ComponentInfo* c = this; c; c = c->base)
    for (auto& o : c->ops)
      if (o.name == n) return &o;
  return nullptr;
}

// Own fields come first, then those of each base; a hidden base field is listed too.
std::vector<std::string> ComponentInfo::FieldNames() const {
  std::vector<std::string> out;
  for (const ComponentInfo* c = this; c; c = c->base)
    for (auto& f : c->fields) out.push_back(f.name);
  return out;
}

Registry& Registry::Get() {
  return EngineContext::Current().registry;
}

const ComponentInfo* Registry::Find(const std::string& name) const {
  auto it = classes_.find(name);
  if (it == classes_.end()) return nullptr;
  ComponentInfo& info = *it->second;
  // The pointer is cleared before the call, so the description runs once, even if it looks up its
  // own class.
  if (auto describe = std::exchange(info.describe, nullptr)) describe(info);
  return &info;
}

std::vector<std::string> Registry::Names() const {
  std::vector<std::string> out;
  for (auto& [n, c] : classes_) out.push_back(n);
  return out;
}

void Registry::Add(std::unique_ptr<ComponentInfo> info) {
  std::string name = info->name;
  if (classes_.count(name)) return;  // registering twice (tests) is harmless
  classes_[name] = std::move(info);
}

}  // namespace brivo
