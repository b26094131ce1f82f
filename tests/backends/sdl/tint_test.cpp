// The tint multiplied in by hand must match SDL's own tinted copy bit for bit: the software
// renderer's scaled copies of tinted pictures are made that way.
#include "backends/sdl/tint.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace brivo::sdl {
namespace {

struct Tint {
  std::string what;
  uint8_t r, g, b, a;
};

// SDL's own tinted copy of src onto dst, blended or not: what the hand-made one must match.
void SdlTintedCopy(SDL_Surface* src, SDL_Surface* dst, const Tint& t, SDL_BlendMode mode) {
  SDL_SetSurfaceBlendMode(src, mode);
  SDL_SetSurfaceColorMod(src, t.r, t.g, t.b);
  SDL_SetSurfaceAlphaMod(src, t.a);
  ASSERT_EQ(SDL_BlitSurface(src, nullptr, dst, nullptr), 0);
}

TEST(MultiplyTint, MatchesSdlsTintedCopyWithoutBlending) {
  constexpr int kW = 64, kH = 64;
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_TRUE(src && dst);
  // Every channel value appears: a rounding slip shows somewhere.
  auto* s = static_cast<uint32_t*>(src->pixels);
  for (uint32_t i = 0; i < kW * kH; i++) s[i] = ((i * 7) & 0xFF) << 24 | (i & 0xFF) << 16 | ((i * 3) & 0xFF) << 8 | ((255 - i) & 0xFF);
  const Tint tints[] = {
      {"a blue-grey background", 0xbf, 0xe6, 0xfa, 0xff},
      {"faded, untinted", 255, 255, 255, 230},
      {"dark and half faded", 40, 100, 7, 128},
      {"black, invisible", 0, 0, 0, 0},
  };
  for (const Tint& t : tints) {
    SCOPED_TRACE(t.what);
    ASSERT_NO_FATAL_FAILURE(SdlTintedCopy(src, dst, t, SDL_BLENDMODE_NONE));
    std::vector<uint32_t> mine(s, s + kW * kH);
    MultiplyTint(mine.data(), mine.size(), t.r, t.g, t.b, t.a);
    EXPECT_EQ(std::memcmp(mine.data(), dst->pixels, mine.size() * 4), 0);
  }
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}

// Every tint level against every channel value, on each channel: the quick division by
// 255 must round down exactly as SDL's does.
TEST(MultiplyTint, EveryLevelOnEveryValueMatchesSdl) {
  constexpr int kW = 256;
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, kW, 1, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, kW, 1, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_TRUE(src && dst);
  auto* s = static_cast<uint32_t*>(src->pixels);
  // The channels carry different values, so a multiplier applied to the wrong one shows.
  for (uint32_t v = 0; v < kW; v++) s[v] = v << 24 | (255 - v) << 16 | ((v * 7) & 0xFF) << 8 | ((v * 13) & 0xFF);
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
  int wrong = 0;
  for (int level = 0; level < 256; level++) {
    const auto m = static_cast<uint8_t>(level), other = static_cast<uint8_t>(255 - level);
    SDL_SetSurfaceColorMod(src, m, other, static_cast<uint8_t>(level / 2));
    SDL_SetSurfaceAlphaMod(src, m);
    ASSERT_EQ(SDL_BlitSurface(src, nullptr, dst, nullptr), 0);
    std::vector<uint32_t> mine(s, s + kW);
    MultiplyTint(mine.data(), mine.size(), m, other, static_cast<uint8_t>(level / 2), m);
    wrong += std::memcmp(mine.data(), dst->pixels, mine.size() * 4) != 0;
  }
  EXPECT_EQ(wrong, 0) << "tint levels whose result differs from SDL's";
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}

// A tinted picture blended by hand over what is drawn must look exactly like SDL's own
// tinted, blended copy: the software renderer blends new screens' tinted panels that way.
TEST(BlendTinted, MatchesSdlsTintedBlendedCopy) {
  constexpr int kW = 256, kH = 64;
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_TRUE(src && dst);
  // Every alpha along the first row, every channel value somewhere, under and over.
  auto* s = static_cast<uint32_t*>(src->pixels);
  std::vector<uint32_t> under(kW * kH);
  uint32_t x = 12345;
  for (int i = 0; i < kW * kH; i++) {
    x = x * 1664525u + 1013904223u;
    s[i] = i < kW ? (static_cast<uint32_t>(i) << 24 | (x & 0xFFFFFF)) : x;
    x = x * 1664525u + 1013904223u;
    under[i] = i % 3 ? x | 0xFF000000u : x;  // mostly opaque, as a frame is
  }
  const Tint tints[] = {
      {"a dark, faded panel", 0x1f, 0x4e, 0x66, 0xe6},
      {"faded, untinted", 255, 255, 255, 230},
      {"tinted, not faded", 40, 100, 7, 255},
      {"half faded", 200, 10, 0, 128},
      {"invisible", 0, 0, 0, 0},
  };
  for (const Tint& t : tints) {
    SCOPED_TRACE(t.what);
    std::memcpy(dst->pixels, under.data(), under.size() * 4);
    ASSERT_NO_FATAL_FAILURE(SdlTintedCopy(src, dst, t, SDL_BLENDMODE_BLEND));
    std::vector<uint32_t> mine = under;
    BlendTinted(mine.data(), s, mine.size(), t.r, t.g, t.b, t.a);
    int wrong = 0;
    for (size_t i = 0; i < mine.size(); i++) wrong += mine[i] != static_cast<uint32_t*>(dst->pixels)[i];
    EXPECT_EQ(wrong, 0) << "pixels unlike SDL's";
  }
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}

}  // namespace
}  // namespace brivo::sdl
