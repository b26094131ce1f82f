/*
 * Makes test frames on request instead of decoding: the constructor turns length and rate into a
 * frame count, and FrameFor paints the asked frame in a colour that IndexOfColor turns back into
 * its number. Frames come out only between Start and Release, and the latest one is cached.
 */
#include "backends/ffmpeg/synthetic_video_source.h"

#include <algorithm>
#include <cmath>

namespace brivo {

SyntheticVideoSource::SyntheticVideoSource(double length_seconds, double frame_rate, int width,
                                           int height) {
  info_.width = std::max(width, 1);
  info_.height = std::max(height, 1);
  info_.frame_rate = frame_rate > 0 ? frame_rate : 25.0;
  info_.duration_seconds = std::max(length_seconds, 0.0);
  // A partly filled last frame counts: 0.98 s at 25 fps gives 24.5, so 25 frames. The small
  // subtraction stops rounding noise just above a whole number from adding a frame.
  info_.frame_count = static_cast<int64_t>(std::ceil(info_.duration_seconds * info_.frame_rate - 1e-9));
  info_.has_audio = false;
}

// The low 24 bits go into three bytes, lowest first, so numbers repeat after 16777215. Frame 258
// gives 2, 1, 0, 255.
std::array<uint8_t, 4> SyntheticVideoSource::ColorOf(int64_t i) {
  return {static_cast<uint8_t>(i & 0xff), static_cast<uint8_t>((i >> 8) & 0xff),
          static_cast<uint8_t>((i >> 16) & 0xff), 255};
}

int64_t SyntheticVideoSource::IndexOfColor(const uint8_t* rgba) {
  return rgba[0] | (rgba[1] << 8) | (static_cast<int64_t>(rgba[2]) << 16);
}

void SyntheticVideoSource::Start(int64_t) { started_ = true; }

void SyntheticVideoSource::Release() {
  started_ = false;
  frame_.reset();
}

FrameLookup SyntheticVideoSource::FrameFor(int64_t frame_index, std::chrono::milliseconds) {
  // Settled although empty, because waiting would not bring a frame.
  if (!started_ || info_.frame_count <= 0) return {nullptr, true};
  int64_t n = std::clamp<int64_t>(frame_index, 0, info_.frame_count - 1);
  // Handing out the same object lets a caller that compares pointers see that the picture has not
  // changed.
  if (frame_ && frame_->index() == n) return {frame_, true};
  frame_ = std::make_shared<VideoFrame>(n, static_cast<double>(n) / info_.frame_rate, info_.width,
                                        info_.height);
  ++frames_made_;
  auto color = ColorOf(n);
  for (int y = 0; y < info_.height; ++y) {
    uint8_t* row = frame_->data() + static_cast<std::ptrdiff_t>(y) * frame_->stride();
    for (int x = 0; x < info_.width; ++x) std::copy(color.begin(), color.end(), row + x * 4);
  }
  return {frame_, true};
}

}  // namespace brivo
