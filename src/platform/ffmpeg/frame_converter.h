#pragma once
// Internal: converts decoded pictures of any size and pixel format to RGBA.
#include <memory>

#include "platform/ffmpeg/video_source.h"

extern "C" {
#include <libavutil/frame.h>
}

struct SwsContext;

namespace brivo::ff {

class FrameConverter {
 public:
  FrameConverter() = default;
  ~FrameConverter();
  FrameConverter(const FrameConverter&) = delete;
  FrameConverter& operator=(const FrameConverter&) = delete;

  // Null when the picture's format cannot be converted.
  std::shared_ptr<VideoFrame> Convert(const AVFrame* frame, int64_t index, double time);

 private:
  SwsContext* sws_ = nullptr;
  int colorspace_ = -1;
  int full_range_ = -1;
};

}  // namespace brivo::ff
