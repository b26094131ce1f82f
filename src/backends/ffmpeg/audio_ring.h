#pragma once
// Internal: decoded sound waiting for the mixer. Filled by the decoder thread, read by the
// mixer's thread. Bounded: when nobody reads fast enough the oldest samples give way, so a
// player without a listening mixer never stalls its pictures.
#include <cstddef>
#include <mutex>
#include <vector>

namespace brivo::ff {

class AudioRing {
 public:
  AudioRing(std::size_t capacity_frames, int channels, int rate);

  // `time` is the clip time of the first frame; used when the ring starts afresh.
  void Push(const float* samples, std::size_t frames, double time);
  std::size_t Read(float* out, std::size_t frames);
  // Forgets the samples (a seek); Free also gives back the memory.
  void Clear();
  // Drops the samples before clip time `time` (a jump ahead without a seek).
  void DropBefore(double time);
  void Free();
  double Position() const;  // clip time of the next frame read; negative when unknown
  std::size_t QueuedFrames() const;
  std::size_t Bytes() const;

 private:
  mutable std::mutex m_;
  std::size_t capacity_;
  int channels_;
  int rate_;
  std::vector<float> buf_;  // allocated on first use
  std::size_t head_ = 0;    // frame index of the oldest sample
  std::size_t count_ = 0;
  double position_ = -1;
};

}  // namespace brivo::ff
