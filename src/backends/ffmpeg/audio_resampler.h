#pragma once
// Internal: turns decoded audio frames of any layout, rate and sample format into the
// mixer's format, 48 kHz interleaved stereo float.
#include <string>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

struct SwrContext;

namespace brivo::ff {

inline constexpr int kMixRate = 48000;
inline constexpr int kMixChannels = 2;

class Resampler {
 public:
  Resampler() = default;
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  // Appends the converted samples of `frame` to `out`.
  bool Convert(const AVFrame* frame, std::vector<float>& out, std::string* error);
  // Appends what the resampler still holds back.
  void Flush(std::vector<float>& out);
  // Forgets held-back samples, for a seek.
  void Reset();

 private:
  bool Configure(const AVFrame* frame, std::string* error);
  void Run(const uint8_t** in, int in_samples, std::vector<float>& out);

  SwrContext* swr_ = nullptr;
  AVChannelLayout in_layout_{};
  int in_rate_ = 0;
  int in_format_ = -1;
};

}  // namespace brivo::ff
