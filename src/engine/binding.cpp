/*
 * Turns a scene file's binding into a component pointer, an operation and an argument, and makes
 * the call when asked. Reading has two stages: the class, operation and argument are checked at
 * once against the registry, while the target object is looked up in a deferred step. Until that
 * step has run, target is not set by the reading, and Invoke logs an error for an empty target.
 */
#include "engine/binding.h"

#include "engine/log.h"
#include "engine/registry.h"

namespace brivo {

void Binding::Invoke() const {
  Component* c = target.get();
  if (!c || !op) {
    Log::Error("Button binding has lost its target: ", text);
    return;
  }
  op->call(*c, arg);
}

// The code relies on Fail not returning, since the lines after a check use what it checked.
void FieldCodec<Binding>::Read(Binding& f, const Value& v, LoadContext& ctx) {
  if (!v.IsObject()) ctx.Fail(v, "expected {\"target\": path, \"call\": \"Class.Operation\"}");
  for (auto& [k, m] : v.Members())
    if (k != "target" && k != "call" && k != "arg") ctx.Fail(m, "unknown key '" + k + "' in a binding");
  const Value* target = v.Get("target");
  const Value* call = v.Get("call");
  if (!target || !target->IsString()) ctx.Fail(v, "binding needs a \"target\" object path");
  if (!call || !call->IsString()) ctx.Fail(v, "binding needs a \"call\" of the form Class.Operation");
  const std::string& c = call->String();
  // Splits at the first dot, so "A.B.C" means class A and operation "B.C".
  size_t dot = c.find('.');
  if (dot == std::string::npos) ctx.Fail(*call, "expected Class.Operation");
  std::string cls = c.substr(0, dot), opname = c.substr(dot + 1);
  const ComponentInfo* info = Registry::Get().Find(cls);
  if (!info) ctx.Fail(*call, "unknown component class '" + cls + "'");
  const OpInfo* op = info->FindOp(opname);
  if (!op) ctx.Fail(*call, "class " + cls + " has no operation '" + opname + "'");
  const Value* arg = v.Get("arg");
  // An unwanted argument is reported at its own place; a missing or mistyped one at the whole
  // binding, as there may be no argument to point to.
  switch (op->arg) {
    case ArgKind::None:
      if (arg) ctx.Fail(*arg, c + " takes no argument");
      break;
    case ArgKind::Bool:
      if (!arg || !arg->IsBool()) ctx.Fail(v, c + " needs an \"arg\" of true or false");
      break;
    case ArgKind::Int:
      if (!arg || !arg->IsNumber()) ctx.Fail(v, c + " needs a whole-number \"arg\"");
      break;
    case ArgKind::String:
      if (!arg || !arg->IsString()) ctx.Fail(v, c + " needs a string \"arg\"");
      break;
  }
  f.op = op;
  f.arg = arg ? *arg : Value::MakeNull(v.where());
  f.text = target->String() + ":" + c;
  Value at = *target;
  // The closure copies the target value but refers to f and ctx, so both must stay where they are
  // until it runs.
  ctx.Defer(&f, [&f, at, info, &ctx, c] {
    SceneObject* o = ctx.ResolveObject(at);
    // With several matching components on the object, the first in its list is taken.
    for (auto& comp : o->components())
      if (info->is_instance(*comp)) {
        f.target = comp.get();
        return;
      }
    ctx.Fail(at, "object '" + at.String() + "' has no component of class " +
                     c.substr(0, c.find('.')));
  });
}

}  // namespace brivo
