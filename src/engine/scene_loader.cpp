// Scene files: a JSON object tree. Every key is checked; an unknown component, field,
// reference, resource key or binding refuses the whole file with one message naming
// the file, the JSON path and what was expected.
//
// {
//   "prefabs": { "Tile": { ...object... } },
//   "objects": [
//     { "name": "Canvas", "pos": [960, 540], "size": [1920, 1080], "pivot": [0.5, 0.5],
//       "rot": 0, "scale": [1, 1], "active": true,
//       "components": [ { "type": "Image", "Sprite": "Common/StarBlue" } ],
//       "children": [ { "prefab": "Tile", "name": "Week1", "pos": [300, 700],
//                       "set": { "Frame/WeekNumber:Text.Text": "1" } } ] } ] }
#include <set>

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/scene_manager.h"

namespace brivo {
namespace {

// A key outside this set refuses the file. "comment" is accepted here but Builder doesn't read it,
// so a definition can carry a note.
const std::set<std::string> kObjectKeys{"name", "pos", "size", "pivot", "rot", "scale", "active",
                                        "components", "children", "prefab", "set", "comment"};

// Turns JSON definitions into object trees by recursion: Build makes or expands an object, and
// Apply puts the definition's own keys on it and calls Build again for children. The code after a
// failed check uses the value that was checked, so ctx_.Fail must not return. The context and the
// prefab table are borrowed and must outlive the builder.
class Builder {
 public:
  Builder(LoadContext& ctx, const Value* prefabs) : ctx_(ctx), prefabs_(prefabs) {}

  // The depth grows by one for a child and also for a prefab expansion, so both count towards the
  // limit. Roots start at 0; depth 32 is still built and 33 is refused.
  std::unique_ptr<SceneObject> Build(const Value& def, int depth) {
    if (depth > 32) ctx_.Fail(def, "objects nested too deeply");
    if (!def.IsObject()) ctx_.Fail(def, "expected an object definition, found " + def.KindName());
    for (auto& [k, v] : def.Members())
      if (!kObjectKeys.count(k))
        ctx_.Fail(v, "unknown key '" + k + "' (expected one of name, pos, size, pivot, rot, scale, "
                     "active, components, children, prefab, set)");

    std::unique_ptr<SceneObject> o;
    if (const Value* p = def.Get("prefab")) {
      if (!p->IsString()) ctx_.Fail(*p, "expected a prefab name");
      const Value* pdef = prefabs_ ? prefabs_->Get(p->String()) : nullptr;
      if (!pdef) ctx_.Fail(*p, "unknown prefab '" + p->String() + "'");
      // expanding_ holds the prefabs open on the current path of recursion. If "Tile" has a child
      // that uses "Tile", the inner lookup finds the name here and fails instead of recursing. The
      // name is erased after the build, so two siblings may use the same prefab.
      if (expanding_.count(p->String())) ctx_.Fail(*p, "prefab '" + p->String() + "' includes itself");
      expanding_.insert(p->String());
      o = Build(*pdef, depth + 1);
      expanding_.erase(p->String());
    } else {
      o = std::make_unique<SceneObject>();
    }
    // For a prefab instance this is a second pass over a finished object: keys given here replace
    // the prefab's values, missing keys leave them as they are, and components and children come
    // in addition to the prefab's own.
    Apply(*o, def, depth);
    return o;
  }

 private:
  // The order matters for "set": it comes last so that its paths can reach the components and
  // children added by this same definition as well as those of the prefab.
  void Apply(SceneObject& o, const Value& def, int depth) {
    // The slash separates the steps of a path in override keys and in SceneManager::Find, so a
    // name holding one could not be addressed.
    if (const Value* v = def.Get("name")) {
      if (!v->IsString() || v->String().empty() || v->String().find('/') != std::string::npos)
        ctx_.Fail(*v, "expected a name without '/'");
      o.SetName(v->String());
    }
    if (const Value* v = def.Get("pos")) FieldCodec<Vec3>::Read(o.localPosition, *v, ctx_);
    if (const Value* v = def.Get("size")) FieldCodec<Vec2>::Read(o.size, *v, ctx_);
    if (const Value* v = def.Get("pivot")) FieldCodec<Vec2>::Read(o.pivot, *v, ctx_);
    // A single number is the third Euler angle with the other two at zero; any other value is read
    // as a full set of angles.
    if (const Value* v = def.Get("rot")) {
      if (v->IsNumber()) {
        o.localRotation = Quat::Euler(0, 0, v->Number());
      } else {
        Vec3 e;
        FieldCodec<Vec3>::Read(e, *v, ctx_);
        o.localRotation = Quat::Euler(e);
      }
    }
    if (const Value* v = def.Get("scale")) {
      Vec3 s;
      FieldCodec<Vec3>::Read(s, *v, ctx_);
      // With two numbers the z scale is set to 1 explicitly: [2, 2] gives (2, 2, 1).
      if (v->Size() == 2) s.z = 1;
      o.localScale = s;
    }
    if (const Value* v = def.Get("active")) {
      bool a = true;
      FieldCodec<bool>::Read(a, *v, ctx_);
      o.SetActive(a);
    }
    if (const Value* v = def.Get("components")) {
      if (!v->IsArray()) ctx_.Fail(*v, "expected an array of components");
      for (auto& cdef : v->Items()) BuildComponent(o, cdef);
    }
    if (const Value* v = def.Get("children")) {
      if (!v->IsArray()) ctx_.Fail(*v, "expected an array of objects");
      for (auto& cdef : v->Items()) o.AddChild(Build(cdef, depth + 1));
    }
    if (const Value* v = def.Get("set")) {
      if (!v->IsObject()) ctx_.Fail(*v, "expected {\"Child/Path:Type.Field\": value}");
      for (auto& [k, val] : v->Members()) SetOverride(o, k, val);
    }
  }

  // Sets the fields of c by looking up each key in the type's registered fields. With skip_type,
  // "type" and "comment" are passed over, since they belong to the component definition and aren't
  // fields.
  void ReadFields(Component& c, const ComponentInfo& info, const Value& def, bool skip_type) {
    for (auto& [k, val] : def.Members()) {
      if (skip_type && (k == "type" || k == "comment")) continue;
      const FieldInfo* f = info.FindField(k);
      if (!f) {
        std::string names;
        for (auto& n : info.FieldNames()) names += (names.empty() ? "" : ", ") + n;
        ctx_.Fail(val, "unknown field '" + k + "' of " + info.name +
                           (names.empty() ? " (it has no fields)" : " (expected one of " + names + ")"));
      }
      f->read(c, val, ctx_);
    }
  }

  void BuildComponent(SceneObject& o, const Value& cdef) {
    if (!cdef.IsObject()) ctx_.Fail(cdef, "expected a component definition");
    const Value* type = cdef.Get("type");
    if (!type || !type->IsString()) ctx_.Fail(cdef, "component needs a \"type\"");
    const ComponentInfo* info = Registry::Get().Find(type->String());
    // A type registered without a create function can't be built from a file, though SetOverride
    // still accepts its name.
    if (!info || !info->create) ctx_.Fail(*type, "unknown component type '" + type->String() + "'");
    // The object takes ownership before the fields are read, so a component is already attached
    // when its field readers run.
    Component* c = o.AddComponent(info->create());
    ReadFields(*c, *info, cdef, true);
  }

  // Splits the key into path, type and field: "Frame/WeekNumber:Text.Text" gives the path
  // "Frame/WeekNumber", type "Text" and field "Text". A key without a colon, such as
  // "Image.Sprite", is aimed at o itself.
  void SetOverride(SceneObject& o, const std::string& key, const Value& val) {
    // Searching from the end lets object names in the path contain a colon.
    size_t colon = key.rfind(':');
    std::string path = colon == std::string::npos ? "" : key.substr(0, colon);
    std::string rest = colon == std::string::npos ? key : key.substr(colon + 1);
    size_t dot = rest.find('.');
    if (dot == std::string::npos) ctx_.Fail(val, "override key '" + key + "' needs Type.Field");
    std::string type = rest.substr(0, dot), field = rest.substr(dot + 1);
    SceneObject* target = path.empty() ? &o : o.Find(path);
    if (!target) ctx_.Fail(val, "no child at path '" + path + "' for override");
    const ComponentInfo* info = Registry::Get().Find(type);
    if (!info) ctx_.Fail(val, "unknown component type '" + type + "'");
    // The first component that matches takes the value and the search ends, so a second one of the
    // same type on that object can't be reached by an override.
    for (auto& c : target->components())
      if (info->is_instance(*c)) {
        // The named type may be a base of the component's real type. Looking up the field on the
        // real type, when it is registered, lets the key set fields that the base doesn't have.
        const ComponentInfo* exact = Registry::Get().Find(c->TypeName());
        const FieldInfo* f = (exact ? exact : info)->FindField(field);
        if (!f) ctx_.Fail(val, "unknown field '" + field + "' of " + type);
        f->read(*c, val, ctx_);
        return;
      }
    ctx_.Fail(val, "object '" + target->name() + "' has no " + type + " component");
  }

  LoadContext& ctx_;
  const Value* prefabs_;
  std::set<std::string> expanding_;
};

}  // namespace

// Checks the top level, builds the roots in file order and returns a scene that isn't live yet:
// waking it is left to SceneManager::SetActiveScene. A parse error is thrown directly, because
// without a document there is no value for Fail to point at.
std::unique_ptr<Scene> LoadSceneFromJson(const std::string& name, const std::string& text,
                                         const std::string& file) {
  std::string err;
  auto doc = ParseJson(text, file, &err);
  if (!doc) throw SceneLoadError(err);
  LoadContext ctx(file);
  if (!doc->IsObject()) ctx.Fail(*doc, "a scene file holds an object with \"objects\"");
  for (auto& [k, v] : doc->Members())
    if (k != "objects" && k != "prefabs" && k != "comment")
      ctx.Fail(v, "unknown key '" + k + "' (expected objects, prefabs)");
  const Value* prefabs = doc->Get("prefabs");
  if (prefabs && !prefabs->IsObject()) ctx.Fail(*prefabs, "expected an object of prefabs");
  const Value* objects = doc->Get("objects");
  if (!objects || !objects->IsArray()) ctx.Fail(*doc, "expected \"objects\": [ ... ]");

  auto scene = std::make_unique<Scene>(name);
  Builder b(ctx, prefabs);
  for (auto& def : objects->Items()) {
    SceneObject* r = scene->AddRoot(b.Build(def, 0));
    ctx.roots.push_back(r);
  }
  // Runs after the last root is built and listed in ctx.roots, so a fixup can depend on an object
  // that stands later in the file.
  ctx.RunFixups();
  return scene;
}

}  // namespace brivo
