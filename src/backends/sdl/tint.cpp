#include "backends/sdl/tint.h"

#include <bit>

namespace brivo::sdl {

void MultiplyTint(uint32_t* argb, size_t count, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  // Byte by byte, so the compiler multiplies many channels at once: a full-screen picture
  // is tinted in a new screen's first frame. (t + 1 + (t >> 8)) >> 8 is t / 255, rounded
  // down, for every product of two bytes.
  const bool little = std::endian::native == std::endian::little;
  const uint16_t m[4] = {little ? b : a, little ? g : r, little ? r : g, little ? a : b};
  unsigned char* p = reinterpret_cast<unsigned char*>(argb);
  for (size_t i = 0; i < count * 4; i += 4)
    for (size_t k = 0; k < 4; k++) {
      const uint16_t t = static_cast<uint16_t>(p[i + k] * m[k]);
      p[i + k] = static_cast<unsigned char>((t + 1 + (t >> 8)) >> 8);
    }
}

}  // namespace brivo::sdl
