#include "platform/ffmpeg/video_source.h"

namespace brivo {

VideoFrame::VideoFrame(int64_t index, double time, int width, int height)
    : index_(index), time_(time), width_(width), height_(height) {
  // Rows aligned to 64 bytes keep the converter on its fast paths.
  constexpr std::size_t kAlign = 64;
  stride_ = static_cast<int>((static_cast<std::size_t>(width) * 4 + kAlign - 1) / kAlign * kAlign);
  size_ = static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height) + kAlign;
  storage_.reset(new uint8_t[size_]);
  auto addr = reinterpret_cast<std::uintptr_t>(storage_.get());
  offset_ = (kAlign - addr % kAlign) % kAlign;
}

}  // namespace brivo

