#pragma once
// What a header needs to declare how scene files read a type of its own
// (template <> struct FieldCodec<T>), without the registry's header.
namespace brivo {

class Value;
class LoadContext;
template <class T>
struct FieldCodec;

}  // namespace brivo
