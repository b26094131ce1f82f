#pragma once
// A clip without a file, for timing tests: every frame is one solid colour that encodes its
// frame number, made on request. Has no sound.
#include <array>
#include <cstdint>

#include "backends/ffmpeg/video_source.h"

namespace brivo {

class SyntheticVideoSource final : public VideoSource {
 public:
  // `length_seconds` is reported exactly as the clip's length.
  SyntheticVideoSource(double length_seconds, double frame_rate, int width = 16, int height = 16);

  static std::array<uint8_t, 4> ColorOf(int64_t frame_index);
  static int64_t IndexOfColor(const uint8_t* rgba);

  const VideoInfo& Info() const override { return info_; }
  void Start(int64_t frame_index) override;
  void Release() override;
  void SetQueueDepth(int) override {}
  FrameLookup FrameFor(int64_t frame_index, std::chrono::milliseconds wait) override;
  std::size_t ReadAudio(float*, std::size_t) override { return 0; }
  double AudioPosition() const override { return -1; }
  std::size_t BufferedBytes() const override { return frame_ ? frame_->bytes() : 0; }
  std::string DecodeError() const override { return {}; }

  bool started() const { return started_; }
  int frames_made() const { return frames_made_; }

 private:
  VideoInfo info_;
  bool started_ = false;
  std::shared_ptr<VideoFrame> frame_;
  int frames_made_ = 0;
};

}  // namespace brivo
