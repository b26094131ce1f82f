#include "backends/sdl/tint.h"

namespace brivo::sdl {

void MultiplyTint(uint32_t* argb, size_t count, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  const uint32_t mr = r, mg = g, mb = b, ma = a;
  for (size_t i = 0; i < count; i++) {
    const uint32_t p = argb[i];
    const uint32_t pa = (((p >> 24) & 0xFF) * ma) / 255, pr = (((p >> 16) & 0xFF) * mr) / 255;
    const uint32_t pg = (((p >> 8) & 0xFF) * mg) / 255, pb = ((p & 0xFF) * mb) / 255;
    argb[i] = (pa << 24) | (pr << 16) | (pg << 8) | pb;
  }
}

}  // namespace brivo::sdl
