#pragma once
// A button's call of an operation on a component, named in the scene file as
//   {"target": "WeekSelectionScript", "call": "WeekSelectionScript.MoveLeft"}
// with an optional "arg" for operations that take a bool, int or string.
#include <string>

#include "engine/field_codec.h"
#include "engine/ref.h"
#include "engine/value.h"

namespace brivo {

class Component;
struct OpInfo;

struct Binding {
  Ref<Component> target;
  const OpInfo* op = nullptr;
  Value arg;
  std::string text;  // "Object:Class.Op", for the log

  void Invoke() const;
};

template <>
struct FieldCodec<Binding> {
  static void Read(Binding& f, const Value& v, LoadContext& ctx);
};

}  // namespace brivo
