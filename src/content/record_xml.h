#pragma once
// Record <-> XML text, driven by each class's field list (see record.h).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/number_text.h"
#include "content/record.h"
#include "engine/xml/xml_tree.h"

namespace brivo::record {
namespace detail {

template <class T> struct IsVector : std::false_type {};
template <class E> struct IsVector<std::vector<E>> : std::true_type { using Item = E; };
template <class T> struct IsOptional : std::false_type {};
template <class E> struct IsOptional<std::optional<E>> : std::true_type { using Value = E; };

template <class T> void WriteValue(xml::Builder::Node node, const T& v);

template <class T>
void WriteFields(xml::Builder::Node node, const T& obj) {
  std::apply(
      [&](const auto&... f) {
        auto one = [&](const auto& field) {
          const auto& value = obj.*(field.member);
          using M = std::remove_cvref_t<decltype(value)>;
          if constexpr (IsOptional<M>::value) {
            if (value) WriteValue(node.Add(field.name), *value);
          } else {
            WriteValue(node.Add(field.name), value);
          }
        };
        (one(f), ...);
      },
      T::Fields());
}

template <class T>
void WriteValue(xml::Builder::Node node, const T& v) {
  if constexpr (std::is_same_v<T, int32_t>) node.SetText(IntText(v));
  else if constexpr (std::is_same_v<T, bool>) node.SetText(BoolText(v));
  else if constexpr (std::is_same_v<T, float>) node.SetText(FloatText(v));
  else if constexpr (std::is_same_v<T, double>) node.SetText(DoubleText(v));
  else if constexpr (std::is_same_v<T, std::string>) node.SetText(v);
  else if constexpr (IsVector<T>::value) {
    using E = typename IsVector<T>::Item;
    static_assert(!IsVector<E>::value && !IsOptional<E>::value, "lists hold values or classes");
    for (const auto& item : v) WriteValue<E>(node.Add(ItemName<E>()), item);
  } else {
    static_assert(Described<T>, "unsupported field type");
    WriteFields(node, v);
  }
}

// Counts what a read passes over: elements that match no field or item, and text inside an
// element that holds fields or items. A file with any of it is not read back whole.
struct Skipped {
  int count = 0;
};


template <class T> bool ReadValue(xml::Element e, T& out, Skipped& skipped, bool growable = false);

template <class T>
bool ReadFields(xml::Element e, T& obj, Skipped& skipped) {
  if (e.HasText()) skipped.count++;
  for (xml::Element child = e.FirstChild(); child; child = child.NextSibling()) {
    const std::string_view name = child.Name();
    bool ok = true;
    bool known = false;
    std::apply(
        [&](const auto&... f) {
          auto one = [&](const auto& field) {
            if (name != field.name) return false;
            ok = ReadValue(child, obj.*(field.member), skipped, field.growable);
            return true;
          };
          known = (one(f) || ...);
        },
        T::Fields());
    if (!ok) return false;
    if (!known) skipped.count++;
  }
  return true;
}

template <class T>
bool ReadValue(xml::Element e, T& out, Skipped& skipped, bool growable) {
  if constexpr (std::is_same_v<T, int32_t>) return ParseInt(e.Text(), out);
  else if constexpr (std::is_same_v<T, bool>) return ParseBool(e.Text(), out);
  else if constexpr (std::is_same_v<T, float>) return ParseFloat(e.Text(), out);
  else if constexpr (std::is_same_v<T, double>) return ParseDouble(e.Text(), out);
  else if constexpr (std::is_same_v<T, std::string>) {
    out = e.Text();
    return true;
  } else if constexpr (IsOptional<T>::value) {
    typename IsOptional<T>::Value value{};
    if (!ReadValue(e, value, skipped)) return false;
    out = std::move(value);
    return true;
  } else if constexpr (IsVector<T>::value) {
    using E = typename IsVector<T>::Item;
    T items;
    if (e.HasText()) skipped.count++;
    for (xml::Element child = e.FirstChild(); child; child = child.NextSibling()) {
      if (child.Name() != ItemName<E>()) {
        skipped.count++;
        continue;
      }
      E item{};
      if (!ReadValue(child, item, skipped)) return false;
      items.push_back(std::move(item));
    }
    if (growable) {
      out.insert(out.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    } else {
      out = std::move(items);
    }
    return true;
  } else {
    // A nested object starts from its own constructor, as the record does.
    T fresh{};
    if (!ReadFields(e, fresh, skipped)) return false;
    out = std::move(fresh);
    return true;
  }
}

}  // namespace detail

// The record file text of obj.
template <Described T>
std::string ToXml(const T& obj) {
  xml::Builder builder(T::kXmlName);
  detail::WriteFields(builder.Root(), obj);
  return builder.ToString();
}

// A record of type T read from text, or nothing on any parse failure. With whole given, it
// tells whether everything in the text was understood (nothing skipped as unknown).
template <Described T>
std::optional<T> FromXml(std::string_view text, bool* whole = nullptr) {
  std::unique_ptr<xml::Document> doc = xml::Document::Parse(text);
  if (!doc || doc->Root().Name() != T::kXmlName) return std::nullopt;
  T obj{};
  detail::Skipped skipped;
  if (!detail::ReadFields(doc->Root(), obj, skipped)) return std::nullopt;
  if (whole) *whole = skipped.count == 0;
  return obj;
}

}  // namespace brivo::record
