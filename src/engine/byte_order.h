#pragma once
// Whole numbers stored in file headers, read from a byte string at an offset the caller has
// checked: big-endian (PNG, JPEG) and little-endian (WAV, Ogg).
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace brivo::bytes {

inline uint32_t At(std::string_view s, size_t i) { return static_cast<unsigned char>(s[i]); }
inline uint32_t Be16(std::string_view s, size_t at) { return At(s, at) << 8 | At(s, at + 1); }
inline uint32_t Be32(std::string_view s, size_t at) {
  return At(s, at) << 24 | At(s, at + 1) << 16 | At(s, at + 2) << 8 | At(s, at + 3);
}
inline uint32_t Le32(std::string_view s, size_t at) {
  return At(s, at + 3) << 24 | At(s, at + 2) << 16 | At(s, at + 1) << 8 | At(s, at);
}
inline uint64_t Le64(std::string_view s, size_t at) { return uint64_t{Le32(s, at + 4)} << 32 | Le32(s, at); }

}  // namespace brivo::bytes
