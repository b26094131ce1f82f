/*
 * Converts audio through one libswresample context, kept between frames and rebuilt when the
 * input's layout, rate or sample format changes. Convert lets Configure fit the context to the
 * frame, then Run appends the result to the caller's vector. Flush after the last frame fetches
 * the delayed tail; Reset is for a break in the stream.
 */
#include "backends/ffmpeg/audio_resampler.h"

#include "backends/ffmpeg/av_input.h"

extern "C" {
#include <libswresample/swresample.h>
}

namespace brivo::ff {

Resampler::~Resampler() {
  swr_free(&swr_);
  av_channel_layout_uninit(&in_layout_);
}

bool Resampler::Configure(const AVFrame* frame, std::string* error) {
  AVChannelLayout layout{};
  if (frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && frame->ch_layout.nb_channels > 0) {
    av_channel_layout_copy(&layout, &frame->ch_layout);
  } else {
    // With no known channel order the count picks the default layout: 2 becomes stereo, and 0 is
    // taken as mono.
    av_channel_layout_default(&layout, frame->ch_layout.nb_channels > 0 ? frame->ch_layout.nb_channels : 1);
  }
  if (swr_ && frame->sample_rate == in_rate_ && frame->format == in_format_ &&
      av_channel_layout_compare(&layout, &in_layout_) == 0) {
    av_channel_layout_uninit(&layout);
    return true;
  }
  swr_free(&swr_);
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  int rc = swr_alloc_set_opts2(&swr_, &stereo, AV_SAMPLE_FMT_FLT, kMixRate, &layout,
                               static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                               nullptr);
  if (rc >= 0) rc = swr_init(swr_);
  if (rc < 0) {
    swr_free(&swr_);
    av_channel_layout_uninit(&layout);
    if (error) *error = "cannot convert audio: " + AvErrorText(rc);
    return false;
  }
  av_channel_layout_uninit(&in_layout_);
  // This struct copy hands over whatever the layout owns, so the local must not be uninitialised
  // afterwards.
  in_layout_ = layout;
  in_rate_ = frame->sample_rate;
  in_format_ = frame->format;
  return true;
}

void Resampler::Run(const uint8_t** in, int in_samples, std::vector<float>& out) {
  // An upper bound that includes delayed samples: 1024 samples at 44.1 kHz make about 1115 frames.
  // The vector is then cut to what was written, or to its old size on an error.
  int room = swr_get_out_samples(swr_, in_samples);
  if (room <= 0) return;
  std::size_t old = out.size();
  out.resize(old + static_cast<std::size_t>(room) * kMixChannels);
  auto* dst = reinterpret_cast<uint8_t*>(out.data() + old);
  int got = swr_convert(swr_, &dst, room, in, in_samples);
  out.resize(old + static_cast<std::size_t>(got > 0 ? got : 0) * kMixChannels);
}

bool Resampler::Convert(const AVFrame* frame, std::vector<float>& out, std::string* error) {
  if (frame->nb_samples <= 0 || frame->sample_rate <= 0) return true;
  if (!Configure(frame, error)) return false;
  Run(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples, out);
  return true;
}

void Resampler::Flush(std::vector<float>& out) {
  if (swr_) Run(nullptr, 0, out);
}

void Resampler::Reset() {
  // Re-created from the next frame; cheaper to reason about than draining the delay line.
  swr_free(&swr_);
  in_rate_ = 0;
  in_format_ = -1;
}

}  // namespace brivo::ff
