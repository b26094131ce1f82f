#pragma once
// Where a video player gets its pictures and sound from: the FFmpeg decoder for real clips,
// a synthetic generator for timing tests. No FFmpeg types here.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace brivo {

struct VideoInfo {
  int width = 0;
  int height = 0;
  double frame_rate = 0;
  int64_t frame_count = 0;
  double duration_seconds = 0;  // the clip length: frame_count / frame_rate for a decoded clip
  bool has_audio = false;
};

// One picture, 8 bits per channel in the byte order B, G, R, A (the renderer's: SDL's
// ARGB8888 on little-endian machines), top row first; rows are `stride` bytes apart.
class VideoFrame {
 public:
  VideoFrame(int64_t index, double time, int width, int height);
  VideoFrame(int64_t index, double time, int width, int height, std::unique_ptr<uint8_t[]> storage,
             std::size_t storage_size);
  // Bytes a frame of this size takes (what storage passed in must hold).
  static std::size_t StorageFor(int width, int height);
  std::unique_ptr<uint8_t[]> TakeStorage() { return std::move(storage_); }

  int64_t index() const { return index_; }
  double time() const { return time_; }  // presentation time in seconds
  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return stride_; }
  uint8_t* data() { return storage_.get() + offset_; }
  const uint8_t* data() const { return storage_.get() + offset_; }
  const uint8_t* Pixel(int x, int y) const { return data() + static_cast<std::ptrdiff_t>(y) * stride_ + x * 4; }
  std::size_t bytes() const { return size_; }
  // No pixel is transparent: the source had no alpha.
  bool opaque() const { return opaque_; }
  void set_opaque(bool o) { opaque_ = o; }

 private:
  int64_t index_;
  double time_;
  int width_, height_, stride_;
  std::unique_ptr<uint8_t[]> storage_;  // not zeroed: every pixel is written
  std::size_t size_ = 0;
  std::size_t offset_ = 0;
  bool opaque_ = false;
};

// Frames whose storage goes back to the pool when their last holder lets go, so a playing
// clip does not ask the allocator (and the kernel) for a fresh picture every frame. Any
// thread may make and drop frames.
class FramePool : public std::enable_shared_from_this<FramePool> {
 public:
  // Keeps at most `keep` unused buffers.
  static std::shared_ptr<FramePool> Create(std::size_t keep);
  std::shared_ptr<VideoFrame> Make(int64_t index, double time, int width, int height);
  // Frees the unused buffers (a stopped player).
  void Trim();
  std::size_t FreeBytes() const;

 private:
  explicit FramePool(std::size_t keep) : keep_(keep) {}
  void GiveBack(std::unique_ptr<uint8_t[]> storage, std::size_t size);
  struct Buffer {
    std::unique_ptr<uint8_t[]> storage;
    std::size_t size = 0;
  };
  const std::size_t keep_;
  mutable std::mutex m_;
  std::vector<Buffer> free_;
};

struct FrameLookup {
  std::shared_ptr<const VideoFrame> frame;
  // The decoder got to the frame asked for, or to the end: waiting longer changes nothing.
  bool settled = false;
};

class VideoSource {
 public:
  virtual ~VideoSource() = default;
  // Waits for a source still opening in the background.
  virtual const VideoInfo& Info() const = 0;
  // False while the source still opens in the background (Info would wait).
  virtual bool IsOpen() const { return true; }
  // True once an open in the background has ended without a playable clip.
  virtual bool OpenFailed() const { return false; }

  // Produce frames from `frame_index` on. Cheap when that frame is queued or just ahead;
  // otherwise the queue is dropped and decoding restarts at the keyframe before it.
  virtual void Start(int64_t frame_index) = 0;
  // Stop producing and free every decoded frame and sample.
  virtual void Release() = 0;
  // How many decoded frames may wait, the one being shown included (at least 1).
  virtual void SetQueueDepth(int frames) = 0;

  // The frame to show for `frame_index`: the newest decoded frame at or before it; older
  // queued frames are dropped. Waits up to `wait` for the decoder to get there (or to the
  // end of the stream). No frame when nothing fitting is ready.
  virtual FrameLookup FrameFor(int64_t frame_index, std::chrono::milliseconds wait) = 0;

  // Sound of the first audio track from the start position on, 48 kHz interleaved stereo.
  // Safe to call from the mixer's thread. Returns the frames written (may be fewer).
  virtual std::size_t ReadAudio(float* out, std::size_t frames) = 0;
  // Clip time in seconds of the next sample ReadAudio returns; negative while none is known.
  virtual double AudioPosition() const = 0;

  // Memory held by decoded pictures and queued sound.
  virtual std::size_t BufferedBytes() const = 0;
  // Why decoding stopped before the end of the clip; empty when it did not.
  virtual std::string DecodeError() const = 0;
};

}  // namespace brivo
