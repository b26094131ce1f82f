#pragma once
// A parsed JSON document for scene and material files. Each value remembers where it
// stood, so load errors can name the exact place.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brivo {

class Value {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object };

  Kind kind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::Null; }
  bool IsBool() const { return kind_ == Kind::Bool; }
  bool IsNumber() const { return kind_ == Kind::Number; }
  bool IsString() const { return kind_ == Kind::String; }
  bool IsArray() const { return kind_ == Kind::Array; }
  bool IsObject() const { return kind_ == Kind::Object; }

  bool Bool() const { return b_; }
  float Number() const { return static_cast<float>(n_); }
  double Double() const { return n_; }
  const std::string& String() const { return s_; }
  size_t Size() const { return kind_ == Kind::Array ? items_.size() : members_.size(); }
  const Value& At(size_t i) const { return items_.at(i); }
  const std::vector<Value>& Items() const { return items_; }
  const std::vector<std::pair<std::string, Value>>& Members() const { return members_; }
  const Value* Get(const std::string& key) const;

  // JSON pointer of this value inside its file ("/objects/2/components/0/ID").
  const std::string& where() const { return where_; }
  std::string KindName() const;

  static Value MakeNull(std::string where);
  static Value MakeBool(bool b, std::string where);
  static Value MakeNumber(double n, std::string where);
  static Value MakeString(std::string s, std::string where);
  static Value MakeArray(std::vector<Value> items, std::string where);
  static Value MakeObject(std::vector<std::pair<std::string, Value>> members, std::string where);

 private:
  Kind kind_ = Kind::Null;
  bool b_ = false;
  double n_ = 0;
  std::string s_;
  std::vector<Value> items_;
  std::vector<std::pair<std::string, Value>> members_;
  std::string where_;
};

// Null and an error text when the document is not valid JSON.
std::optional<Value> ParseJson(const std::string& text, const std::string& file, std::string* error);

}  // namespace brivo
