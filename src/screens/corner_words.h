#pragma once
// Counts as a parent reads them in the corner: the noun agrees with the number
// ("1 SEMANA", "2 SEMANAS", "0 SEMANAS").
#include <string>

namespace brivo {

inline std::string CountOf(long long n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace brivo
