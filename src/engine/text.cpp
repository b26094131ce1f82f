/*
 * Turns UTF-8 text to upper case in one pass over its bytes, and reads a typed integer, giving 0
 * when the reading fails.
 */
#include "engine/text.h"

#include <charconv>
#include <cstdint>

namespace brivo {

std::string ToUpperText(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); i++) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 'a' && c <= 'z') {
      out += static_cast<char>(c - 32);
    } else if (c == 0xC3 && i + 1 < s.size()) {
      // U+00E0..U+00FE (but U+00F7, the division sign) map 0x20 lower.
      unsigned char d = static_cast<unsigned char>(s[i + 1]);
      // For "ç", bytes C3 A7, the second byte becomes 87, which makes "Ç"; "ß" (C3 9F) and "ÿ" (C3
      // BF) fall outside the range and stay as they are.
      if (d >= 0xA0 && d <= 0xBE && d != 0xB7) d = static_cast<unsigned char>(d - 0x20);
      out += static_cast<char>(c);
      out += static_cast<char>(d);
      i++;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int ParseIntOrZero(const std::string& text) {
  // Surrounding spaces are allowed, as a typed field may carry them.
  size_t b = text.find_first_not_of(" \t");
  size_t e = text.find_last_not_of(" \t");
  if (b == std::string::npos) return 0;
  const char* first = text.data() + b;
  const char* last = text.data() + e + 1;
  // from_chars accepts a minus but no plus, so the plus is stepped over here.
  if (*first == '+') first++;
  int32_t v = 0;
  auto r = std::from_chars(first, last, v);
  // Trailing characters ("12a") or a value beyond int32 ("3000000000") give 0, not a partial
  // result.
  if (r.ec != std::errc() || r.ptr != last) return 0;
  return v;
}

}  // namespace brivo
