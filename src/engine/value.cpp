/*
 * Turns JSON text into a tree of Value nodes. ParseJson has nlohmann parse the whole text first,
 * then Convert walks the result from the root down, building each node through the Make functions
 * and giving it the path where it stood. A failure in either step travels as an exception and
 * leaves ParseJson as an empty result with a message, so no half-built tree gets out.
 */
#include "engine/value.h"

#include <nlohmann/json.hpp>

namespace brivo {

// Linear search in member order. A value that is not an object has no members and gives nullptr;
// the pointer returned points into this Value and must not outlive it.
const Value* Value::Get(const std::string& key) const {
  for (auto& [k, v] : members_)
    if (k == key) return &v;
  return nullptr;
}

std::string Value::KindName() const {
  switch (kind_) {
    case Kind::Null: return "null";
    case Kind::Bool: return "bool";
    case Kind::Number: return "number";
    case Kind::String: return "string";
    case Kind::Array: return "array";
    case Kind::Object: return "object";
  }
  return "?";
}

// The other Make functions start from this one, so the fields their kind does not use keep their
// defaults.
Value Value::MakeNull(std::string where) {
  Value v;
  v.where_ = std::move(where);
  return v;
}
Value Value::MakeBool(bool b, std::string where) {
  Value v = MakeNull(std::move(where));
  v.kind_ = Kind::Bool;
  v.b_ = b;
  return v;
}
Value Value::MakeNumber(double n, std::string where) {
  Value v = MakeNull(std::move(where));
  v.kind_ = Kind::Number;
  v.n_ = n;
  return v;
}
Value Value::MakeString(std::string s, std::string where) {
  Value v = MakeNull(std::move(where));
  v.kind_ = Kind::String;
  v.s_ = std::move(s);
  return v;
}
Value Value::MakeArray(std::vector<Value> items, std::string where) {
  Value v = MakeNull(std::move(where));
  v.kind_ = Kind::Array;
  v.items_ = std::move(items);
  return v;
}
Value Value::MakeObject(std::vector<std::pair<std::string, Value>> members, std::string where) {
  Value v = MakeNull(std::move(where));
  v.kind_ = Kind::Object;
  v.members_ = std::move(members);
  return v;
}

namespace {
constexpr int kMaxDepth = 64;

Value Convert(const nlohmann::ordered_json& j, const std::string& where, int depth) {
  // The root is depth 0, so depth 64 still passes and 65 throws, which bounds the recursion.
  if (depth > kMaxDepth) throw std::runtime_error(where + ": nested too deeply");
  switch (j.type()) {
    case nlohmann::json::value_t::boolean: return Value::MakeBool(j.get<bool>(), where);
    // Integers become double too, so those beyond 2^53 may lose their last digits.
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: return Value::MakeNumber(j.get<double>(), where);
    case nlohmann::json::value_t::string: return Value::MakeString(j.get<std::string>(), where);
    case nlohmann::json::value_t::array: {
      std::vector<Value> items;
      items.reserve(j.size());
      // The index extends the path: the third item of "/objects" becomes "/objects/2".
      for (size_t i = 0; i < j.size(); i++)
        items.push_back(Convert(j[i], where + "/" + std::to_string(i), depth + 1));
      return Value::MakeArray(std::move(items), where);
    }
    case nlohmann::json::value_t::object: {
      std::vector<std::pair<std::string, Value>> members;
      // ordered_json iterates in file order, and the vector keeps it.
      for (auto it = j.begin(); it != j.end(); ++it)
        members.emplace_back(it.key(), Convert(it.value(), where + "/" + it.key(), depth + 1));
      return Value::MakeObject(std::move(members), where);
    }
    default: return Value::MakeNull(where);
  }
}
}  // namespace

std::optional<Value> ParseJson(const std::string& text, const std::string& file, std::string* error) {
  try {
    auto j = nlohmann::ordered_json::parse(text);
    return Convert(j, "", 0);
  } catch (const std::exception& e) {
    if (error) *error = file + ": " + e.what();
    return std::nullopt;
  }
}

}  // namespace brivo
