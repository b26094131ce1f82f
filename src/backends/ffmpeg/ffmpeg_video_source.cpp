#include "backends/ffmpeg/ffmpeg_video_source.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <deque>
#include <mutex>
#include <thread>

#include "backends/ffmpeg/audio_ring.h"
#include "backends/ffmpeg/stream_decoder.h"
#include "backends/ffmpeg/video_playback.h"

namespace brivo {

namespace {
constexpr std::size_t kAudioRingFrames = ff::kMixRate;  // one second, well above the picture lead
}

// Threads: the frame thread calls Start/Release/FrameFor, the mixer thread reads the ring,
// the worker owns the decoder (and opens it, for a source opened in the background), the
// converters turn decoded pictures into RGBA frames, two at a time and queued in their
// order, while the worker decodes the next ones.
// The fields from `m` down to `seeks` are guarded by `m`; `info` is written once, before
// `open` is set. Each restart bumps `generation`; the threads drop whatever they made for an
// older one.
struct FfmpegVideoSource::Impl final : ff::StreamDecoder::Sink {
  using Opener = std::function<std::unique_ptr<ff::StreamDecoder>(const std::atomic<bool>& cancel, std::string*)>;
  // A decoded picture on its way to a converter, and one a converter has in hand.
  struct ToConvert {
    ff::FramePtr frame;
    int64_t index;
    double time;
    uint64_t generation;
    uint64_t seq;  // its place in the run's order
  };
  struct InHand {
    uint64_t generation;
    int64_t index;
  };

  Impl(std::shared_ptr<const void> keep, std::unique_ptr<ff::StreamDecoder> d) : owner(std::move(keep)) {
    Opened(std::move(d), {});
  }
  Impl(std::shared_ptr<const void> keep, Opener o) : owner(std::move(keep)), opener(std::move(o)) {}

  ~Impl() {
    cancel = true;  // an open still reading gives up
    {
      std::lock_guard lock(m);
      quit = true;
    }
    wake_worker.notify_all();
    wake_converter.notify_all();
    wake_turn.notify_all();
    if (thread.joinable()) thread.join();
    for (std::thread& t : convert_threads)
      if (t.joinable()) t.join();
  }

  // Worker (or the constructor of a source opened in place), before `open` is set.
  void Opened(std::unique_ptr<ff::StreamDecoder> d, const std::string& why) {
    std::lock_guard lock(m);
    decoder = std::move(d);
    if (decoder) {
      info = decoder->info();
      forward_limit = std::max<int64_t>(16, std::llround(2 * info.frame_rate));
      if (audio_from < 0) audio_from = static_cast<double>(seek_to) / info.frame_rate;
    } else {
      open_error = why.empty() ? "cannot open the clip" : why;
      ended = true;
      decode_error = open_error;
    }
    open.store(true, std::memory_order_release);
    wake_consumer.notify_all();
  }

  // The depth asked for, in frames of the size delivered: pictures enlarged to where they are
  // drawn are bigger than the clip the depth was chosen for, and queue no more bytes for it.
  int EffectiveDepth() const {
    if (exact_width <= 0 || depth <= 3) return depth;
    const std::size_t frame = VideoFrame::StorageFor(exact_width, exact_height);
    return static_cast<int>(std::clamp<std::size_t>(VideoPlayback::kPlayingQueueBytes / frame, 3,
                                                    static_cast<std::size_t>(depth)));
  }
  // Pictures handed to the converters and not queued yet, for the current run.
  std::size_t InFlight() const {
    std::size_t n = to_convert.size();
    for (const InHand& h : in_hand) n += h.generation == generation ? 1 : 0;
    return n;
  }
  int64_t NewestIndex() const {
    if (!to_convert.empty()) return to_convert.back().index;
    int64_t newest = queue.empty() ? -1 : queue.back()->index();
    for (const InHand& h : in_hand)
      if (h.generation == generation) newest = std::max(newest, h.index);
    return newest;
  }
  // The queue, with the pictures on their way to it, may hold that many frames, and one more
  // while the consumer waits past its end: the frame kept at the front is older than the one
  // wanted, and room must remain for it.
  bool HasRoom() const {
    const auto room = static_cast<std::size_t>(EffectiveDepth());
    const std::size_t held = queue.size() + InFlight();
    return held < room || (held == room && NewestIndex() < target);
  }
  bool Current() const { return active && generation == worker_generation; }

  // --- frame thread, `m` held ---
  // Keeps the newest frame at or before `n` at the front.
  void Prune(int64_t n) {
    while (queue.size() >= 2 && queue[1]->index() <= n) queue.pop_front();
  }

  // Whether frame `n` comes out of the current run without a new seek.
  bool Reachable(int64_t n) const {
    if (!decode_error.empty()) return false;
    if (seek_pending) return true;
    // Frames up to `skipped_index` may have been passed over unconverted; frames the worker
    // is converting now will still arrive.
    int64_t limit = std::max(last_index, gen_start) + forward_limit;
    if (queue.empty()) return !ended && n > skipped_index && n >= gen_start && n <= limit;
    return n >= queue.front()->index() && (n <= queue.back()->index() || n > skipped_index) &&
           (ended || n <= limit);
  }

  // --- worker ---
  void Run() {
    if (opener) {
      std::string why;
      auto d = opener(cancel, &why);
      opener = nullptr;
      Opened(std::move(d), why);
    }
    std::unique_lock lock(m);
    if (!decoder) {
      wake_worker.wait(lock, [&] { return quit; });
      return;
    }
    for (;;) {
      wake_worker.wait(lock, [&] {
        return quit || (!active && needs_flush) ||
               (active && (seek_pending || (!ended && HasRoom())));
      });
      if (quit) return;
      if (!active) {
        needs_flush = false;
        lock.unlock();
        DropHeld();
        decoder->Flush();
        lock.lock();
        continue;
      }
      if (seek_pending) {
        seek_pending = false;
        worker_generation = generation;
        int64_t to = seek_to;
        if (audio_from < 0) audio_from = static_cast<double>(to) / info.frame_rate;
        const bool many_threads = depth > 1;  // a source asked for one frame only needs one thread
        lock.unlock();
        DropHeld();
        decoder->UseManyThreads(many_threads);
        std::string err;
        bool ok = decoder->Seek(to, &err);
        lock.lock();
        if (!ok && Current()) {
          ended = true;
          decode_error = err;
          wake_consumer.notify_all();
        }
        continue;
      }
      lock.unlock();
      if (!decoder->Step(*this)) EndOfStream();
      lock.lock();
    }
  }

  void OnPicture(AVFrame* frame, int64_t index) override {
    int64_t want;
    {
      std::lock_guard lock(m);
      if (!Current()) return;
      want = target;
      last_index = index;
      if (index < want) skipped_index = index;
    }
    // Pictures before the wanted one are not converted; the newest is kept in case the
    // next one lies past the wanted frame (a gap in the timestamps).
    if (index < want) {
      av_frame_unref(held.get());
      has_held = av_frame_ref(held.get(), frame) >= 0;
      held_index = index;
      return;
    }
    if (has_held && index > want) Deliver(held.get(), held_index);
    DropHeld();
    Deliver(frame, index);
  }

  void OnSound(const float* samples, std::size_t frames, double time) override {
    std::lock_guard lock(m);
    if (!Current()) return;
    double end = time + static_cast<double>(frames) / ff::kMixRate;
    if (end <= audio_from) return;
    if (time < audio_from) {
      auto skip = std::min(frames, static_cast<std::size_t>((audio_from - time) * ff::kMixRate + 0.5));
      samples += skip * ff::kMixChannels;
      frames -= skip;
      time = audio_from;
    }
    ring.Push(samples, frames, time);
  }

  // Hands the picture to the converter once there is room for it.
  void Deliver(const AVFrame* frame, int64_t index) {
    ToConvert p{ff::NewFrame(), index, decoder->TimeOf(frame, index), worker_generation, 0};
    if (!p.frame || av_frame_ref(p.frame.get(), frame) < 0) return;
    std::unique_lock lock(m);
    wake_worker.wait(lock, [&] { return quit || !Current() || HasRoom(); });
    if (quit || !Current()) return;
    p.seq = next_seq++;
    to_convert.push_back(std::move(p));
    wake_converter.notify_all();
  }

  void EndOfStream() {
    if (has_held) Deliver(held.get(), held_index);
    DropHeld();
    std::unique_lock lock(m);
    // The end is known once the last pictures are queued.
    wake_worker.wait(lock, [&] { return quit || !Current() || InFlight() == 0; });
    if (quit || !Current()) return;
    ended = true;
    decode_error = decoder->error();
    wake_consumer.notify_all();
  }

  void DropHeld() {
    av_frame_unref(held.get());
    has_held = false;
  }

  // --- converters ---
  void ConvertLoop(int which) {
    ff::FrameConverter& converter = converters[which];
    bool trimmed = true;
    std::unique_lock lock(m);
    for (;;) {
      wake_converter.wait(lock, [&] { return quit || !to_convert.empty() || (!active && !trimmed); });
      if (quit) return;
      if (to_convert.empty()) {
        lock.unlock();
        converter.Trim();  // a released source keeps no spare pictures nor scaler tables
        lock.lock();
        trimmed = true;
        continue;
      }
      ToConvert p = std::move(to_convert.front());
      to_convert.pop_front();
      in_hand.push_back({p.generation, p.index});
      const int max_w = max_width, max_h = max_height, exact_w = exact_width, exact_h = exact_height;
      lock.unlock();
      auto picture = converter.Convert(p.frame.get(), p.index, p.time, max_w, max_h, exact_w, exact_h);
      p.frame.reset();
      lock.lock();
      trimmed = false;
      Queue(lock, p, std::move(picture));
    }
  }

  // Converter: the picture goes into the queue after the one decoded before it. A picture of
  // an older run is dropped.
  void Queue(std::unique_lock<std::mutex>& lock, const ToConvert& p, std::shared_ptr<VideoFrame> picture) {
    auto ours = [&] { return !quit && active && p.generation == generation; };
    wake_turn.wait(lock, [&] { return !ours() || next_out == p.seq; });
    const auto mine = std::find_if(in_hand.begin(), in_hand.end(),
                                   [&](const InHand& h) { return h.generation == p.generation && h.index == p.index; });
    if (mine != in_hand.end()) in_hand.erase(mine);
    if (ours()) {
      ++next_out;  // also for a picture that could not be converted: the next one goes on
      if (picture) queue.push_back(std::move(picture));
      wake_consumer.notify_all();
    }
    wake_turn.notify_all();
    wake_worker.notify_all();
  }

  std::atomic<bool> cancel{false};    // the demuxer's interrupt flag: outlives the decoder
  std::shared_ptr<const void> owner;  // declared before the decoder, which reads from it
  std::unique_ptr<ff::StreamDecoder> decoder;
  Opener opener;  // worker only: the open still to do
  std::atomic<bool> open{false};  // the open finished, well or not: `info` is final
  VideoInfo info;
  ff::AudioRing ring{kAudioRingFrames, ff::kMixChannels, ff::kMixRate};

  mutable std::mutex m;
  std::string open_error;
  int64_t forward_limit = 16;
  std::condition_variable wake_worker;
  std::condition_variable wake_consumer;
  std::condition_variable wake_converter;
  std::condition_variable wake_turn;  // a converted picture waits for the one before it
  bool quit = false;
  bool active = false;
  bool seek_pending = false;
  bool needs_flush = false;
  bool ended = false;
  uint64_t generation = 0;
  int64_t seek_to = 0;
  int64_t gen_start = 0;
  int64_t target = 0;
  int64_t last_index = -1;     // newest frame decoded in this run
  int64_t skipped_index = -1;  // newest frame decoded but not (yet) queued
  int depth = 1;
  int max_width = 0, max_height = 0;  // pictures bigger than this come scaled down
  int exact_width = 0, exact_height = 0;  // or, when set, at this size
  double audio_from = 0;  // negative: the frame rate is not known yet; taken from seek_to
  std::deque<std::shared_ptr<VideoFrame>> queue;
  std::deque<ToConvert> to_convert;  // decoded, in order, for the converters
  std::vector<InHand> in_hand;       // being converted
  uint64_t next_seq = 0;             // of this run: the next picture handed over
  uint64_t next_out = 0;             // and the next one to queue
  std::string decode_error;
  int seeks = 0;

  // Worker only.
  uint64_t worker_generation = 0;
  ff::FramePtr held = ff::NewFrame();
  bool has_held = false;
  int64_t held_index = -1;

  static constexpr int kConverters = 2;
  // One converter per thread; their spare pictures are the source's, not each one's.
  std::shared_ptr<FramePool> pool = FramePool::Create(2);
  ff::FrameConverter converters[kConverters]{ff::FrameConverter(pool), ff::FrameConverter(pool)};

  std::thread thread;
  std::thread convert_threads[kConverters];
};

FfmpegVideoSource::FfmpegVideoSource(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
  impl_->thread = std::thread([p = impl_.get()] { p->Run(); });
  for (int i = 0; i < Impl::kConverters; i++)
    impl_->convert_threads[i] = std::thread([p = impl_.get(), i] { p->ConvertLoop(i); });
}

FfmpegVideoSource::~FfmpegVideoSource() = default;

namespace {
std::unique_ptr<ff::StreamDecoder> OpenDecoder(std::unique_ptr<ff::Input> input, std::string* error) {
  return input ? ff::StreamDecoder::Open(std::move(input), error) : nullptr;
}
}  // namespace

std::unique_ptr<FfmpegVideoSource> FfmpegVideoSource::OpenMemory(std::shared_ptr<const void> owner,
                                                                 std::span<const std::byte> bytes,
                                                                 std::string* error) {
  auto decoder = OpenDecoder(ff::Input::OpenMemory(bytes, error), error);
  if (!decoder) return nullptr;
  return std::unique_ptr<FfmpegVideoSource>(
      new FfmpegVideoSource(std::make_unique<Impl>(std::move(owner), std::move(decoder))));
}

std::unique_ptr<FfmpegVideoSource> FfmpegVideoSource::OpenMemory(
    std::shared_ptr<const std::string> bytes, std::string* error) {
  if (!bytes) {
    if (error) *error = "no clip data";
    return nullptr;
  }
  auto span = std::as_bytes(std::span(bytes->data(), bytes->size()));
  return OpenMemory(std::shared_ptr<const void>(bytes), span, error);
}

std::unique_ptr<FfmpegVideoSource> FfmpegVideoSource::OpenMemoryInBackground(
    std::shared_ptr<const std::string> bytes) {
  auto impl = std::make_unique<Impl>(
      std::shared_ptr<const void>(bytes),
      [bytes](const std::atomic<bool>& cancel, std::string* error) -> std::unique_ptr<ff::StreamDecoder> {
        if (!bytes || bytes->empty()) {
          *error = "no clip data";
          return nullptr;
        }
        auto span = std::as_bytes(std::span(bytes->data(), bytes->size()));
        return OpenDecoder(ff::Input::OpenMemory(span, error, &cancel), error);
      });
  return std::unique_ptr<FfmpegVideoSource>(new FfmpegVideoSource(std::move(impl)));
}

std::unique_ptr<FfmpegVideoSource> FfmpegVideoSource::OpenFile(const std::string& path,
                                                               std::string* error) {
  auto decoder = OpenDecoder(ff::Input::OpenFile(path, error), error);
  if (!decoder) return nullptr;
  return std::unique_ptr<FfmpegVideoSource>(
      new FfmpegVideoSource(std::make_unique<Impl>(nullptr, std::move(decoder))));
}

const VideoInfo& FfmpegVideoSource::Info() const {
  Impl& s = *impl_;
  if (!s.open.load(std::memory_order_acquire)) {
    std::unique_lock lock(s.m);
    s.wake_consumer.wait(lock, [&] { return s.open.load(std::memory_order_acquire); });
  }
  return s.info;
}

bool FfmpegVideoSource::IsOpen() const { return impl_->open.load(std::memory_order_acquire); }

bool FfmpegVideoSource::OpenFailed() const {
  if (!IsOpen()) return false;
  std::lock_guard lock(impl_->m);
  return !impl_->open_error.empty();
}

void FfmpegVideoSource::Start(int64_t frame_index) {
  Impl& s = *impl_;
  int64_t n = std::max<int64_t>(frame_index, 0);
  {
    std::lock_guard lock(s.m);
    // Before the open the rate is unknown: the worker works the time out at its seek.
    const double at = s.open.load() ? static_cast<double>(n) / std::max(s.info.frame_rate, 1e-9) : -1;
    if (s.active && s.Reachable(n)) {
      if (s.seek_pending) {
        s.seek_to = s.gen_start = n;
        s.audio_from = at;
      } else {
        s.audio_from = std::max(s.audio_from, at);
        s.ring.DropBefore(s.audio_from);
      }
      s.target = n;
      s.Prune(n);
    } else {
      ++s.generation;
      ++s.seeks;
      s.active = true;
      s.seek_pending = true;
      s.needs_flush = false;
      s.seek_to = s.gen_start = s.target = n;
      s.last_index = s.skipped_index = -1;
      s.ended = false;
      s.decode_error.clear();
      s.queue.clear();
      s.to_convert.clear();
      s.next_seq = s.next_out = 0;
      s.audio_from = at;
      s.ring.Clear();
      if (!s.open_error.empty()) {
        s.ended = true;
        s.decode_error = s.open_error;
      }
    }
  }
  s.wake_worker.notify_all();
}

void FfmpegVideoSource::Release() {
  Impl& s = *impl_;
  {
    std::lock_guard lock(s.m);
    if (!s.active && s.queue.empty() && s.to_convert.empty()) return;
    ++s.generation;
    s.active = false;
    s.seek_pending = false;
    s.needs_flush = true;
    s.ended = false;
    s.last_index = s.skipped_index = -1;
    s.queue.clear();
    s.to_convert.clear();
    s.next_seq = s.next_out = 0;
    s.ring.Free();
  }
  s.wake_worker.notify_all();
  s.wake_converter.notify_all();
  s.wake_turn.notify_all();
}

void FfmpegVideoSource::LimitPictureSize(int width, int height) {
  std::lock_guard lock(impl_->m);
  impl_->max_width = std::max(width, 0);
  impl_->max_height = std::max(height, 0);
}

void FfmpegVideoSource::ScalePicturesTo(int width, int height) {
  // Bounded as a picture a screen shows: a wrong size asks for no huge buffers.
  constexpr int kMaxSide = 8192;
  const bool valid = width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
  std::lock_guard lock(impl_->m);
  impl_->exact_width = valid ? width : 0;
  impl_->exact_height = valid ? height : 0;
}

int FfmpegVideoSource::QueueDepth() const {
  std::lock_guard lock(impl_->m);
  return impl_->EffectiveDepth();
}

void FfmpegVideoSource::SetQueueDepth(int frames) {
  {
    std::lock_guard lock(impl_->m);
    impl_->depth = std::clamp(frames, 1, 64);
  }
  impl_->wake_worker.notify_all();
}

FrameLookup FfmpegVideoSource::FrameFor(int64_t frame_index, std::chrono::milliseconds wait) {
  Impl& s = *impl_;
  std::unique_lock lock(s.m);
  if (!s.active) return {nullptr, true};
  s.target = std::max(s.target, frame_index);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto settled = [&] {
    return s.ended || (!s.queue.empty() && s.queue.back()->index() >= frame_index);
  };
  for (;;) {
    s.Prune(frame_index);
    s.wake_worker.notify_all();
    if (settled() || wait.count() <= 0) break;
    if (s.wake_consumer.wait_until(lock, deadline) == std::cv_status::timeout) {
      s.Prune(frame_index);
      break;
    }
  }
  return {s.queue.empty() ? nullptr : s.queue.front(), settled()};
}

std::size_t FfmpegVideoSource::ReadAudio(float* out, std::size_t frames) {
  return impl_->ring.Read(out, frames);
}

double FfmpegVideoSource::AudioPosition() const { return impl_->ring.Position(); }

std::size_t FfmpegVideoSource::BufferedBytes() const {
  std::lock_guard lock(impl_->m);
  std::size_t total = impl_->ring.Bytes();
  for (const auto& f : impl_->queue) total += f->bytes();
  return total;
}

std::string FfmpegVideoSource::DecodeError() const {
  std::lock_guard lock(impl_->m);
  return impl_->decode_error;
}

int FfmpegVideoSource::SeekCount() const {
  std::lock_guard lock(impl_->m);
  return impl_->seeks;
}

}  // namespace brivo
