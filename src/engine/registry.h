#pragma once
// The registry of component classes that scene files may name: how to create each one,
// which fields a scene may set, and which operations a button may call.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/resources.h"
#include "engine/value.h"

namespace brivo {

class SceneLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a field reader needs while a scene file is read.
class LoadContext {
 public:
  explicit LoadContext(std::string file) : file_(std::move(file)) {}
  [[noreturn]] void Fail(const Value& at, const std::string& what) const;
  [[noreturn]] void Fail(const std::string& where, const std::string& what) const;
  const std::string& file() const { return file_; }

  // References are resolved once the whole tree exists. target is the field written.
  void Defer(const void* target, std::function<void()> fixup) { fixups_.push_back({target, std::move(fixup)}); }
  // A list that is read again (a prefab's list set on the instance) drops the fixups
  // that would write into its old storage.
  void ForgetFixupsIn(const void* begin, const void* end);
  void RunFixups();
  // Finds an object by path from the scene's roots, or by a unique name.
  SceneObject* ResolveObject(const Value& at) const;
  std::vector<SceneObject*> roots;

 private:
  std::string file_;
  struct Fixup {
    const void* target;
    std::function<void()> run;
  };
  std::vector<Fixup> fixups_;
};

// ---- Field codecs --------------------------------------------------------------------

template <class T>
struct FieldCodec;

template <class T>
  requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
struct FieldCodec<T> {
  static void Read(T& f, const Value& v, LoadContext& ctx) {
    if (!v.IsNumber()) ctx.Fail(v, "expected a number, found " + v.KindName());
    if constexpr (std::is_integral_v<T>) {
      double d = v.Double();
      if (d != static_cast<double>(static_cast<int64_t>(d))) ctx.Fail(v, "expected a whole number");
      f = static_cast<T>(d);
    } else {
      f = static_cast<T>(v.Double());
    }
  }
};

template <>
struct FieldCodec<bool> {
  static void Read(bool& f, const Value& v, LoadContext& ctx) {
    if (!v.IsBool()) ctx.Fail(v, "expected true or false, found " + v.KindName());
    f = v.Bool();
  }
};

template <class T>
  requires std::is_enum_v<T>
struct FieldCodec<T> {
  static void Read(T& f, const Value& v, LoadContext& ctx) {
    std::underlying_type_t<T> n{};
    FieldCodec<decltype(n)>::Read(n, v, ctx);
    f = static_cast<T>(n);
  }
};

template <>
struct FieldCodec<std::string> {
  static void Read(std::string& f, const Value& v, LoadContext& ctx) {
    if (!v.IsString()) ctx.Fail(v, "expected a string, found " + v.KindName());
    f = v.String();
  }
};

template <>
struct FieldCodec<Vec2> {
  static void Read(Vec2& f, const Value& v, LoadContext& ctx);
};
template <>
struct FieldCodec<Vec3> {
  static void Read(Vec3& f, const Value& v, LoadContext& ctx);
};
template <>
struct FieldCodec<Color> {
  static void Read(Color& f, const Value& v, LoadContext& ctx);
};

// Object and component references, by path.
template <>
struct FieldCodec<Ref<SceneObject>> {
  static void Read(Ref<SceneObject>& f, const Value& v, LoadContext& ctx);
};
template <class T>
  requires std::is_base_of_v<Component, T>
struct FieldCodec<Ref<T>> {
  static void Read(Ref<T>& f, const Value& v, LoadContext& ctx) {
    if (v.IsNull()) {
      f = nullptr;
      return;
    }
    if (!v.IsString()) ctx.Fail(v, "expected an object path, found " + v.KindName());
    Value at = v;
    ctx.Defer(&f, [&f, at, &ctx] {
      SceneObject* o = ctx.ResolveObject(at);
      T* c = o->GetComponent<T>();
      if (!c) ctx.Fail(at, "object '" + at.String() + "' has no " + T::kTypeName + " component");
      f = c;
    });
  }
};

// Built-in resources, by key.
template <class T>
  requires std::is_base_of_v<Asset, T>
struct FieldCodec<std::shared_ptr<T>> {
  static void Read(std::shared_ptr<T>& f, const Value& v, LoadContext& ctx) {
    if (v.IsNull()) {
      f = nullptr;
      return;
    }
    if (!v.IsString()) ctx.Fail(v, "expected a resource key, found " + v.KindName());
    f = Resources::Load<T>(v.String());
    if (!f) ctx.Fail(v, "unknown resource key '" + v.String() + "'");
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static void Read(std::vector<T>& f, const Value& v, LoadContext& ctx) {
    if (!v.IsArray()) ctx.Fail(v, "expected an array, found " + v.KindName());
    if (!f.empty()) ctx.ForgetFixupsIn(f.data(), f.data() + f.size());
    f.clear();
    f.resize(v.Size());
    for (size_t i = 0; i < v.Size(); i++) FieldCodec<T>::Read(f[i], v.At(i), ctx);
  }
};

template <class T, size_t N>
struct FieldCodec<std::array<T, N>> {
  static void Read(std::array<T, N>& f, const Value& v, LoadContext& ctx) {
    if (!v.IsArray()) ctx.Fail(v, "expected an array, found " + v.KindName());
    if (v.Size() != N) ctx.Fail(v, "expected exactly " + std::to_string(N) + " entries");
    ctx.ForgetFixupsIn(f.data(), f.data() + N);
    for (size_t i = 0; i < N; i++) FieldCodec<T>::Read(f[i], v.At(i), ctx);
  }
};

// ---- Classes ------------------------------------------------------------------------

enum class ArgKind { None, Bool, Int, String };

struct FieldInfo {
  std::string name;
  std::function<void(Component&, const Value&, LoadContext&)> read;
};

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const Value&)> call;
};

struct ComponentInfo {
  std::string name;
  const ComponentInfo* base = nullptr;
  std::function<std::unique_ptr<Component>()> create;  // null for abstract bases
  std::function<bool(const Component&)> is_instance;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  // Fills fields and ops; run by the registry when the class is first looked up (a start
  // that shows one screen describes only its classes).
  void (*describe)(ComponentInfo&) = nullptr;

  const FieldInfo* FindField(const std::string& n) const;
  const OpInfo* FindOp(const std::string& n) const;
  std::vector<std::string> FieldNames() const;
};

template <class T>
class ClassBuilder {
 public:
  explicit ClassBuilder(ComponentInfo& info) : info_(info) {}

  template <class F>
  ClassBuilder& Field(std::string name, F T::*member) {
    info_.fields.push_back({std::move(name), [member](Component& c, const Value& v, LoadContext& ctx) {
                              FieldCodec<F>::Read(static_cast<T&>(c).*member, v, ctx);
                            }});
    return *this;
  }
  ClassBuilder& Op(std::string name, void (T::*fn)()) {
    info_.ops.push_back({std::move(name), ArgKind::None,
                         [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  ClassBuilder& Op(std::string name, void (T::*fn)(bool)) {
    info_.ops.push_back({std::move(name), ArgKind::Bool, [fn](Component& c, const Value& a) {
                           (static_cast<T&>(c).*fn)(a.Bool());
                         }});
    return *this;
  }
  ClassBuilder& Op(std::string name, void (T::*fn)(int)) {
    info_.ops.push_back({std::move(name), ArgKind::Int, [fn](Component& c, const Value& a) {
                           (static_cast<T&>(c).*fn)(static_cast<int>(a.Double()));
                         }});
    return *this;
  }
  ClassBuilder& Op(std::string name, void (T::*fn)(const std::string&)) {
    info_.ops.push_back({std::move(name), ArgKind::String, [fn](Component& c, const Value& a) {
                           (static_cast<T&>(c).*fn)(a.String());
                         }});
    return *this;
  }

 private:
  ComponentInfo& info_;
};

class Registry {
 public:
  static Registry& Get();

  // Registers T under T::kTypeName with the named base ("" for Component itself);
  // T::Describe(ClassBuilder<T>&) lists its fields and operations.
  template <class T>
  void Register(const std::string& base_name) {
    auto info = std::make_unique<ComponentInfo>();
    info->name = T::kTypeName;
    info->base = base_name.empty() ? nullptr : Find(base_name);
    if (!base_name.empty() && !info->base)
      throw std::logic_error(std::string("Registry: base not registered: ") + base_name);
    if constexpr (!std::is_abstract_v<T>) info->create = [] { return std::make_unique<T>(); };
    info->is_instance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    info->describe = [](ComponentInfo& i) {
      ClassBuilder<T> b(i);
      T::Describe(b);
    };
    Add(std::move(info));
  }
  // Abstract or non-component bases used only to group fields and operations.
  template <class T>
  void RegisterBase(const std::string& base_name) { Register<T>(base_name); }

  // Adds a field to a class registered earlier: for a field whose type the class's own
  // Describe cannot name without an include cycle. Adding it twice (tests) is harmless.
  template <class T, class F>
  void AddField(const std::string& class_name, const std::string& field_name, F T::*member) {
    Find(class_name);  // its own fields first, as they were described
    auto it = classes_.find(class_name);
    if (it == classes_.end())
      throw std::logic_error("Registry: cannot add field " + field_name + " to unregistered " + class_name);
    for (auto& f : it->second->fields)
      if (f.name == field_name) return;
    ClassBuilder<T>(*it->second).Field(field_name, member);
  }

  // The class, described on first look-up.
  const ComponentInfo* Find(const std::string& name) const;
  std::vector<std::string> Names() const;

 private:
  void Add(std::unique_ptr<ComponentInfo> info);
  std::map<std::string, std::unique_ptr<ComponentInfo>> classes_;
};

}  // namespace brivo
