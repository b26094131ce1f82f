#pragma once
// How a record class describes its fields. One list drives both reading and writing:
//
//   struct WeekGames {
//     static constexpr const char* kXmlName = "WeekGames";
//     int Week = 0;
//     std::vector<bool> GamesCompleted;
//     static constexpr auto Fields() {
//       return std::tuple{record::Field("Week", &WeekGames::Week),
//                         record::Field("GamesCompleted", &WeekGames::GamesCompleted)};
//     }
//   };
//
// Field types: int32_t, bool, float, double, std::string, a described class, std::vector of
// any of these, and std::optional of a string or class (left out of the file when empty).
// A vector field is a fixed array, replaced wholesale when its element is present; one
// declared with GrowableList gets the items found appended to what the constructor made.
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace brivo::record {

template <class C, class M>
struct FieldRef {
  const char* name;
  M C::*member;
  bool growable;
};

template <class C, class M>
constexpr FieldRef<C, M> Field(const char* name, M C::*member) {
  return {name, member, false};
}

template <class C, class E>
constexpr FieldRef<C, std::vector<E>> GrowableList(const char* name, std::vector<E> C::*member) {
  return {name, member, true};
}

template <class T>
concept Described = requires {
  { T::kXmlName } -> std::convertible_to<const char*>;
  T::Fields();
};

template <class T>
inline constexpr bool kIsScalar = std::is_same_v<T, int32_t> || std::is_same_v<T, bool> ||
                                  std::is_same_v<T, float> || std::is_same_v<T, double> ||
                                  std::is_same_v<T, std::string>;

// Name of the element that holds one entry of a list of T.
template <class T>
constexpr const char* ItemName() {
  if constexpr (std::is_same_v<T, int32_t>) return "int";
  else if constexpr (std::is_same_v<T, bool>) return "boolean";
  else if constexpr (std::is_same_v<T, float>) return "float";
  else if constexpr (std::is_same_v<T, double>) return "double";
  else if constexpr (std::is_same_v<T, std::string>) return "string";
  else {
    static_assert(Described<T>, "list entries are plain values or described classes");
    return T::kXmlName;
  }
}

}  // namespace brivo::record
