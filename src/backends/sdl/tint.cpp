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

namespace {
// t / 255 rounded down, for t up to 255 * 255.
inline uint32_t Div255(uint32_t t) { return (t + 1 + (t >> 8)) >> 8; }
}  // namespace

void BlendTinted(uint32_t* dst, const uint32_t* src, size_t count, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  for (size_t i = 0; i < count; i++) {
    const uint32_t s = src[i], d = dst[i];
    const uint32_t sa = Div255((s >> 24) * a);
    uint32_t sr = Div255(((s >> 16) & 0xFF) * r), sg = Div255(((s >> 8) & 0xFF) * g), sb = Div255((s & 0xFF) * b);
    if (sa < 255) {  // SDL's pictures are not premultiplied: it multiplies the alpha in first
      sr = Div255(sr * sa);
      sg = Div255(sg * sa);
      sb = Div255(sb * sa);
    }
    const uint32_t left = 255 - sa;
    const uint32_t da = sa + Div255((d >> 24) * left), dr = sr + Div255(((d >> 16) & 0xFF) * left);
    const uint32_t dg = sg + Div255(((d >> 8) & 0xFF) * left), db = sb + Div255((d & 0xFF) * left);
    dst[i] = (da << 24) | (dr << 16) | (dg << 8) | db;
  }
}

}  // namespace brivo::sdl
