// Picture sizes read from headers, and the refusal of pictures no screen could show before
// any memory is spent on them.
#include "engine/picture_size.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <vector>

#include "engine/assets.h"
#include "engine/log.h"
#include "support/engine_fixture.h"

namespace brivo {
namespace {

std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The signature and IHDR chunk of a PNG; the rest of the file does not matter here.
std::string PngHeader(uint32_t w, uint32_t h) {
  return std::string("\x89PNG\r\n\x1a\n", 8) + Be32(13) + "IHDR" + Be32(w) + Be32(h) + std::string("\x08\x06\0\0\0", 5);
}

// SOI, an APP0 segment, then a baseline start-of-frame.
std::string JpegHeader(uint16_t w, uint16_t h) {
  std::string app0 = std::string("\xFF\xE0\x00\x10", 4) + std::string("JFIF\0", 5) + std::string(9, '\0');
  std::string sof = std::string("\xFF\xC0\x00\x11\x08", 5) + static_cast<char>(h >> 8) + static_cast<char>(h & 0xFF) +
                    static_cast<char>(w >> 8) + static_cast<char>(w & 0xFF) + std::string(10, '\x01');
  return std::string("\xFF\xD8", 2) + app0 + sof;
}

TEST(PictureSize, HeadersAndLimits) {
  struct Case {
    const char* what;
    std::string bytes;
    int width, height;  // 0: no size read
    bool refused;
  } cases[] = {
      {"png design size", PngHeader(1920, 1080), 1920, 1080, false},
      {"png at the side limit", PngHeader(4096, 16), 4096, 16, false},
      {"png one over on a side", PngHeader(4097, 16), 4097, 16, true},
      {"png tall", PngHeader(10, 30000), 10, 30000, true},
      {"png claiming 30000 x 30000", PngHeader(30000, 30000), 30000, 30000, true},
      {"png 16000 x 16000", PngHeader(16000, 16000), 16000, 16000, true},
      {"png over the pixel budget", PngHeader(4096, 4096), 4096, 4096, true},
      {"png of width 0", PngHeader(0, 10), 0, 0, true},
      {"png with a negative width", PngHeader(0x80000000u, 10), 0, 0, true},
      {"png cut in its header", PngHeader(100, 100).substr(0, 20), 0, 0, true},
      {"jpeg", JpegHeader(640, 480), 640, 480, false},
      {"jpeg too wide", JpegHeader(20000, 100), 20000, 100, true},
      {"jpeg without a frame", std::string("\xFF\xD8\xFF\xD9", 4), 0, 0, true},
      {"gif", "GIF89a\x10\x00\x10\x00", 0, 0, true},
      {"empty", "", 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<PictureHeader> h = ReadPictureHeader(c.bytes);
    if (c.width == 0) {
      EXPECT_FALSE(h);
    } else {
      ASSERT_TRUE(h);
      EXPECT_EQ(h->width, c.width);
      EXPECT_EQ(h->height, c.height);
    }
    EXPECT_EQ(PictureRefusal(c.bytes).has_value(), c.refused);
  }
}

// The engine's decoding step, with a stand-in decoder that counts its calls.
using SpriteDecode = test::EngineFixture;

TEST_F(SpriteDecode, OversizedPictureNeverReachesTheDecoder) {
  int calls = 0;
  Decoders().picture = [&](const std::string&) {
    calls++;
    auto p = std::make_shared<Pixels>();
    p->width = p->height = 1;
    p->rgba.assign(4, 255);
    return p;
  };
  LogCapture log;
  Sprite huge("WeekPacks/07/Path/background", std::make_shared<const std::string>(PngHeader(16000, 16000)));
  EXPECT_EQ(huge.pixels(), nullptr);
  EXPECT_EQ(huge.width(), 0);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(log.Contains("Picture could not be decoded: WeekPacks/07/Path/background (16000 x 16000 is over 4096"));

  Sprite fine("fine", std::make_shared<const std::string>(PngHeader(64, 64)));
  EXPECT_NE(fine.pixels(), nullptr);
  EXPECT_EQ(calls, 1);
}

TEST_F(SpriteDecode, RunningOutOfMemoryWhileDecodingIsAPictureThatDoesNotDecode) {
  Decoders().picture = [](const std::string&) -> std::shared_ptr<Pixels> { throw std::bad_alloc(); };
  LogCapture log;
  Sprite s("big", std::make_shared<const std::string>(PngHeader(4000, 2000)));
  EXPECT_EQ(s.pixels(), nullptr);
  EXPECT_EQ(s.pixels(), nullptr) << "tried once";
  EXPECT_EQ(log.Count("Picture could not be decoded: big (out of memory)"), 1);
}

// A new screen's pictures decoded together: what each would have been on first use, the
// same log lines in the same order, each decoded once, and `then` handed every picture
// with pixels by its place in the list.
TEST_F(SpriteDecode, DecodingTogetherGivesWhatFirstUseGives) {
  std::atomic<int> calls{0};
  Decoders().picture = [&](const std::string& bytes) -> std::shared_ptr<Pixels> {
    calls++;
    if (bytes == PngHeader(300, 200)) throw std::bad_alloc();
    if (bytes == PngHeader(3, 3)) return nullptr;  // does not decode
    auto p = std::make_shared<Pixels>();
    p->width = static_cast<int>(bytes.size());  // tells the pictures apart
    p->height = 1;
    p->rgba.assign(static_cast<size_t>(p->width) * 4, 255);
    return p;
  };
  auto png = [](uint32_t w, uint32_t h) { return std::make_shared<const std::string>(PngHeader(w, h)); };
  Sprite fine("fine", png(64, 64)), huge("huge", png(16000, 16000)), no_memory("no_memory", png(300, 200)),
      broken("broken", png(3, 3)), earlier("earlier", png(8, 8)), released("released", png(9, 9));
  ASSERT_NE(earlier.pixels(), nullptr);
  released.Release();
  calls = 0;
  LogCapture log;
  std::vector<int> widths(6, -1);
  Sprite::DecodeAll({&huge, &fine, &no_memory, &broken, &earlier, &released},
                    [&](size_t i, const Pixels& p) { widths[i] = p.width; });
  EXPECT_EQ(calls.load(), 3) << "refused, already decoded and released pictures reach no decoder";
  const int size = static_cast<int>(PngHeader(1, 1).size());
  EXPECT_EQ(widths, (std::vector<int>{-1, size, -1, -1, size, -1}));
  ASSERT_NE(fine.pixels(), nullptr);
  EXPECT_EQ(fine.width(), size);
  EXPECT_EQ(huge.pixels(), nullptr);
  EXPECT_EQ(no_memory.pixels(), nullptr);
  EXPECT_EQ(broken.pixels(), nullptr);
  EXPECT_EQ(released.pixels(), nullptr);
  EXPECT_EQ(calls.load(), 3) << "tried once";
  // Failures logged as on first use, in the order of the list.
  std::vector<std::string> failures;
  for (const std::string& line : log.Lines())
    if (line.find("Picture could not be decoded: ") != std::string::npos) failures.push_back(line);
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_NE(failures[0].find("decoded: huge (16000 x 16000 is over"), std::string::npos) << failures[0];
  EXPECT_NE(failures[1].find("decoded: no_memory (out of memory)"), std::string::npos) << failures[1];
  EXPECT_EQ(failures[2].substr(failures[2].find("decoded: ")), "decoded: broken") << failures[2];
}

// Pictures decoded ahead on the workers: what first use or decoding together would have
// given, the same log lines in the list's order (prefetched or not), each decoded once; a
// picture released meanwhile keeps nothing of it.
TEST_F(SpriteDecode, PrefetchedPicturesGiveWhatFirstUseGives) {
  // Shared: the released picture's decoding may still run after the test.
  auto calls = std::make_shared<std::atomic<int>>(0);
  Decoders().picture = [calls](const std::string& bytes) -> std::shared_ptr<Pixels> {
    (*calls)++;
    if (bytes == PngHeader(3, 3) || bytes == PngHeader(4, 4)) return nullptr;  // does not decode
    auto p = std::make_shared<Pixels>();
    p->width = static_cast<int>(bytes.size());
    p->height = 1;
    p->rgba.assign(static_cast<size_t>(p->width) * 4, 255);
    return p;
  };
  auto png = [](uint32_t w, uint32_t h) { return std::make_shared<const std::string>(PngHeader(w, h)); };
  Sprite alone("alone", png(64, 64)), together("together", png(32, 32)), broken("broken", png(3, 3)),
      huge("huge", png(16000, 16000)), released("released", png(9, 9)), plain("plain", png(5, 5)),
      plain_broken("plain_broken", png(4, 4));
  for (const Sprite* s : {&alone, &together, &broken, &huge, &released, &alone}) s->Prefetch();
  released.Release();
  LogCapture log;
  const int size = static_cast<int>(PngHeader(1, 1).size());
  ASSERT_NE(alone.pixels(), nullptr);
  EXPECT_EQ(alone.width(), size);
  std::vector<int> widths(5, -1);
  Sprite::DecodeAll({&plain_broken, &huge, &together, &plain, &broken},
                    [&](size_t i, const Pixels& p) { widths[i] = p.width; });
  EXPECT_EQ(widths, (std::vector<int>{-1, -1, size, size, -1}));
  EXPECT_EQ(together.width(), size);
  EXPECT_EQ(broken.pixels(), nullptr);
  EXPECT_EQ(huge.pixels(), nullptr);
  EXPECT_EQ(released.pixels(), nullptr);
  EXPECT_EQ(plain_broken.pixels(), nullptr);
  EXPECT_LE(calls->load(), 6) << "each picture decoded at most once; the refused one never";
  EXPECT_GE(calls->load(), 5);
  std::vector<std::string> failures;
  for (const std::string& line : log.Lines())
    if (line.find("Picture could not be decoded: ") != std::string::npos) failures.push_back(line);
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_EQ(failures[0].substr(failures[0].find("decoded: ")), "decoded: plain_broken") << failures[0];
  EXPECT_NE(failures[1].find("decoded: huge (16000 x 16000 is over"), std::string::npos) << failures[1];
  EXPECT_EQ(failures[2].substr(failures[2].find("decoded: ")), "decoded: broken") << failures[2];
}

}  // namespace
}  // namespace brivo
