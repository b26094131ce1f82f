// The desktop's FFmpeg decoding path (demuxer, H.264 and AAC decoders, conversion of each
// picture to the renderer's BGRA, sound resampled to the mixer's format) compiled for the
// browser, run on the page's main thread as a build without threads would: one clip from
// start to end as fast as it goes. Called from video_bench.html.
#include <emscripten.h>

#include <algorithm>
#include <span>

#include "backends/ffmpeg/stream_decoder.h"

namespace {

struct Count final : brivo::ff::StreamDecoder::Sink {
  brivo::ff::StreamDecoder* decoder = nullptr;
  double pictures = 0, sound_frames = 0, convert_ms = 0;
  void OnPicture(AVFrame* frame, int64_t index) override {
    double t = emscripten_get_now();
    auto picture = decoder->Convert(frame, index);
    convert_ms += emscripten_get_now() - t;
    if (picture) pictures++;
  }
  void OnSound(const float*, std::size_t frames, double) override { sound_frames += static_cast<double>(frames); }
};

}  // namespace

// out: pictures, sound frames, open ms, decode ms (all steps), convert ms (part of it),
// longest step ms, width, height. Returns 0, or -1 when the clip cannot be opened.
extern "C" EMSCRIPTEN_KEEPALIVE int brivo_bench_decode(const unsigned char* data, int size, double* out) {
  double t0 = emscripten_get_now();
  std::string error;
  auto input = brivo::ff::Input::OpenMemory(
      std::span<const std::byte>(reinterpret_cast<const std::byte*>(data), static_cast<std::size_t>(size)), &error);
  if (!input) return -1;
  auto decoder = brivo::ff::StreamDecoder::Open(std::move(input), &error);
  if (!decoder || !decoder->Seek(0, &error)) return -1;
  double t1 = emscripten_get_now();
  Count count;
  count.decoder = decoder.get();
  double longest = 0;
  for (;;) {
    double s = emscripten_get_now();
    bool more = decoder->Step(count);
    longest = std::max(longest, emscripten_get_now() - s);
    if (!more) break;
  }
  double t2 = emscripten_get_now();
  out[0] = count.pictures;
  out[1] = count.sound_frames;
  out[2] = t1 - t0;
  out[3] = t2 - t1;
  out[4] = count.convert_ms;
  out[5] = longest;
  out[6] = decoder->info().width;
  out[7] = decoder->info().height;
  return 0;
}
