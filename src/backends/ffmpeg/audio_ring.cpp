/*
 * Keeps interleaved samples in a circular buffer together with the clip time of the oldest one.
 * Push writes behind the queued frames and Read takes from the front; whatever leaves the front
 * moves the time on by frames / rate. Each operation after construction holds the mutex, so
 * buffer, counters and time change together.
 */
#include "backends/ffmpeg/audio_ring.h"

#include <algorithm>

namespace brivo::ff {

AudioRing::AudioRing(std::size_t capacity_frames, int channels, int rate)
    : capacity_(std::max<std::size_t>(capacity_frames, 1)), channels_(channels), rate_(rate) {}

void AudioRing::Push(const float* samples, std::size_t frames, double time) {
  std::lock_guard lock(m_);
  if (frames == 0) return;
  if (buf_.empty()) buf_.resize(capacity_ * static_cast<std::size_t>(channels_));
  // A ring that has merely run dry keeps its time and ignores `time`; only a new, cleared or freed
  // one takes it.
  if (count_ == 0 && position_ < 0) position_ = time;
  if (frames > capacity_) {
    std::size_t skip = frames - capacity_;
    samples += skip * static_cast<std::size_t>(channels_);
    frames = capacity_;
    position_ += static_cast<double>(skip) / rate_;
  }
  // With capacity 48000 and 47000 queued, pushing 2000 drops the oldest 1000.
  std::size_t overflow = count_ + frames > capacity_ ? count_ + frames - capacity_ : 0;
  if (overflow > 0) {
    head_ = (head_ + overflow) % capacity_;
    count_ -= overflow;
    position_ += static_cast<double>(overflow) / rate_;
  }
  std::size_t tail = (head_ + count_) % capacity_;
  // At most two copies: with capacity 10 and tail 8, five frames go to 8-9 and then 0-2.
  for (std::size_t done = 0; done < frames;) {
    std::size_t run = std::min(frames - done, capacity_ - tail);
    std::copy_n(samples + done * channels_, run * channels_, buf_.data() + tail * channels_);
    done += run;
    tail = (tail + run) % capacity_;
  }
  count_ += frames;
}

std::size_t AudioRing::Read(float* out, std::size_t frames) {
  std::lock_guard lock(m_);
  std::size_t n = std::min(frames, count_);
  for (std::size_t done = 0; done < n;) {
    std::size_t run = std::min(n - done, capacity_ - head_);
    std::copy_n(buf_.data() + head_ * channels_, run * channels_, out + done * channels_);
    done += run;
    head_ = (head_ + run) % capacity_;
  }
  count_ -= n;
  if (n > 0) position_ += static_cast<double>(n) / rate_;
  return n;
}

void AudioRing::Clear() {
  std::lock_guard lock(m_);
  head_ = count_ = 0;
  position_ = -1;
}

void AudioRing::DropBefore(double time) {
  std::lock_guard lock(m_);
  if (position_ < 0 || time <= position_) return;
  // Rounded to the nearest frame: half a second at 48 kHz drops 24000. A time past the queued
  // sound empties the ring, and the position stops at the end of that sound.
  auto n = std::min(count_, static_cast<std::size_t>((time - position_) * rate_ + 0.5));
  head_ = count_ > 0 ? (head_ + n) % capacity_ : head_;
  count_ -= n;
  position_ += static_cast<double>(n) / rate_;
}

void AudioRing::Free() {
  std::lock_guard lock(m_);
  head_ = count_ = 0;
  position_ = -1;
  // Swapping with an empty vector gives up the storage, which clear() would keep; the next Push
  // allocates again.
  std::vector<float>().swap(buf_);
}

double AudioRing::Position() const {
  std::lock_guard lock(m_);
  return position_;
}

std::size_t AudioRing::QueuedFrames() const {
  std::lock_guard lock(m_);
  return count_;
}

std::size_t AudioRing::Bytes() const {
  std::lock_guard lock(m_);
  return buf_.capacity() * sizeof(float);
}

}  // namespace brivo::ff
