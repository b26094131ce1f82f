/*
 * Lays out pixel memory with aligned rows and recycles it between frames. FramePool::Make looks
 * for a free buffer of fitting size and wraps it in a VideoFrame, whose deleter passes the storage
 * back through GiveBack. The free list is shared between threads under the pool's mutex.
 */
#include "backends/ffmpeg/video_source.h"

namespace brivo {
namespace {
// Rows aligned to 64 bytes keep the converter on its fast paths.
constexpr std::size_t kAlign = 64;
// Rounds up to whole alignment units: 17 pixels take 68 bytes and get a stride of 128, while 16
// pixels fit 64 exactly.
int StrideFor(int width) {
  return static_cast<int>((static_cast<std::size_t>(width) * 4 + kAlign - 1) / kAlign * kAlign);
}
}  // namespace

// The extra unit leaves room to move the first row up to an aligned address.
std::size_t VideoFrame::StorageFor(int width, int height) {
  return static_cast<std::size_t>(StrideFor(width)) * static_cast<std::size_t>(height) + kAlign;
}

VideoFrame::VideoFrame(int64_t index, double time, int width, int height)
    : VideoFrame(index, time, width, height, nullptr, 0) {}

VideoFrame::VideoFrame(int64_t index, double time, int width, int height, std::unique_ptr<uint8_t[]> storage,
                       std::size_t storage_size)
    : index_(index), time_(time), width_(width), height_(height), stride_(StrideFor(width)) {
  size_ = StorageFor(width, height);
  // Storage that is too small is ignored and a new buffer allocated. Adopted storage keeps its
  // real size, so the pool later files it under its full capacity.
  if (storage && storage_size >= size_) {
    storage_ = std::move(storage);
    size_ = storage_size;
  } else {
    storage_.reset(new uint8_t[size_]);
  }
  auto addr = reinterpret_cast<std::uintptr_t>(storage_.get());
  // An address 16 past a boundary gives an offset of 48; the outer modulo turns 64 into 0 for one
  // already aligned.
  offset_ = (kAlign - addr % kAlign) % kAlign;
}

std::shared_ptr<FramePool> FramePool::Create(std::size_t keep) {
  return std::shared_ptr<FramePool>(new FramePool(keep));
}

std::shared_ptr<VideoFrame> FramePool::Make(int64_t index, double time, int width, int height) {
  const std::size_t need = VideoFrame::StorageFor(width, height);
  Buffer reuse;
  {
    std::lock_guard lock(m_);
    // Takes the first buffer at most a quarter too large, so small frames do not tie up big
    // buffers: a need of 1000 bytes accepts 1000 to 1250.
    for (auto it = free_.begin(); it != free_.end(); ++it)
      if (it->size >= need && it->size <= need + need / 4) {
        reuse = std::move(*it);
        free_.erase(it);
        break;
      }
  }
  // Weak, so frames still held do not keep the pool alive; once it is gone, a frame frees its own
  // storage.
  std::weak_ptr<FramePool> pool = weak_from_this();
  return std::shared_ptr<VideoFrame>(
      new VideoFrame(index, time, width, height, std::move(reuse.storage), reuse.size), [pool](VideoFrame* f) {
        if (auto p = pool.lock()) {
          std::size_t size = f->bytes();
          p->GiveBack(f->TakeStorage(), size);
        }
        delete f;
      });
}

void FramePool::GiveBack(std::unique_ptr<uint8_t[]> storage, std::size_t size) {
  std::unique_ptr<uint8_t[]> drop;  // freed outside the lock
  std::lock_guard lock(m_);
  if (free_.size() < keep_)
    free_.push_back({std::move(storage), size});
  else
    drop = std::move(storage);
}

void FramePool::Trim() {
  // Declared before the lock and so destroyed after it: the buffers are freed with the mutex
  // already released.
  std::vector<Buffer> drop;
  std::lock_guard lock(m_);
  drop.swap(free_);
}

std::size_t FramePool::FreeBytes() const {
  std::lock_guard lock(m_);
  std::size_t total = 0;
  for (const auto& b : free_) total += b.size;
  return total;
}

}  // namespace brivo
