#pragma once
// Internal: converts decoded pictures of any size and pixel format to the renderer's B, G,
// R, A bytes, into frames from a pool of reused buffers.
#include <memory>

#include "backends/ffmpeg/video_source.h"

extern "C" {
#include <libavutil/frame.h>
}

struct SwsContext;

namespace brivo::ff {

class FrameConverter {
 public:
  FrameConverter() = default;
  // Its frames come from `pool`, which other converters may share.
  explicit FrameConverter(std::shared_ptr<FramePool> pool) : pool_(std::move(pool)) {}
  ~FrameConverter();
  FrameConverter(const FrameConverter&) = delete;
  FrameConverter& operator=(const FrameConverter&) = delete;

  // Null when the picture's format cannot be converted. A picture bigger than
  // max_width x max_height (0: no bound) comes out scaled down to fit, its aspect kept;
  // with an exact size, at that size whatever its own.
  std::shared_ptr<VideoFrame> Convert(const AVFrame* frame, int64_t index, double time, int max_width = 0,
                                      int max_height = 0, int exact_width = 0, int exact_height = 0);
  // The size Convert makes of a w x h picture under that bound.
  static void FitSize(int w, int h, int max_width, int max_height, int* out_w, int* out_h);
  // Frees the buffers no frame uses now and the scaler's tables (made again on next use).
  void Trim();

 private:
  SwsContext* sws_ = nullptr;
  int colorspace_ = -1;
  int full_range_ = -1;
  // Spare buffers: a playing clip's queue frees one picture for each it takes.
  std::shared_ptr<FramePool> pool_ = FramePool::Create(2);
};

}  // namespace brivo::ff
