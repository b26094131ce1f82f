#pragma once
// A tint multiplied into pixels already scaled, as SDL's software blitter does when it copies
// a tinted picture without blending, so a copy made in two steps looks exactly like its own.
#include <cstddef>
#include <cstdint>

namespace brivo::sdl {

// ARGB8888 pixels, each channel times its tint over 255, rounded down.
void MultiplyTint(uint32_t* argb, size_t count, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

// ARGB8888 `src` times its tint, blended over `dst`, rounded as SDL's software blitter blends a
// tinted picture (the tint not all 255: the plain blend is another blitter with other rounding).
void BlendTinted(uint32_t* dst, const uint32_t* src, size_t count, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

}  // namespace brivo::sdl
