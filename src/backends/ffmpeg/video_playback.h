#pragma once
// What a video player does, independent of the engine: prepare, play, pause, stop, seek by
// frame, the playback time and the end of the clip, driven by the engine time passed to
// Update. On the virtual clock (the default) the frame shown and the end depend on that time
// only: Update waits, within a bound, for the decoder to deliver the frame it needs. In
// real-time mode it shows the newest frame ready and never waits. With an audio clock set,
// a playing clip with sound follows what the audio device has played instead.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "backends/ffmpeg/video_source.h"

namespace brivo {

struct FrameView {
  const uint8_t* pixels = nullptr;  // B, G, R, A bytes, top row first
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes per row
  int64_t index = -1;
  bool opaque = false;  // no transparent pixel
  explicit operator bool() const { return pixels != nullptr; }
};

class VideoPlayback {
 public:
  // Decoded frames a source may hold: a prepared player only its first, a playing one a
  // few ahead to absorb the decoder's uneven pace. A player that stands still (prepared or
  // paused) keeps the picture it shows and lets its source go (decoder references, queue,
  // sound), and restarts it when it moves on.
  static constexpr int kPreparedQueue = 1;
  static constexpr int kPlayingQueue = 8;
  // Big pictures queue fewer: about this many bytes ahead, and at least 3 frames.
  static constexpr std::size_t kPlayingQueueBytes = 24u << 20;
  static int PlayingQueueFor(const VideoInfo& info);

  struct UpdateResult {
    bool reached_end = false;    // once per run to the end; the engine raises the notification
    bool frame_changed = false;  // CurrentFrame shows another picture
  };

  VideoPlayback();
  ~VideoPlayback();
  VideoPlayback(const VideoPlayback&) = delete;
  VideoPlayback& operator=(const VideoPlayback&) = delete;

  // Replaces the clip (null: none) and stops. A player without a clip never plays.
  void SetClip(std::unique_ptr<VideoSource> source);
  bool HasClip() const { return source_ != nullptr; }
  // False while the clip still opens in the background.
  bool IsOpen() const { return source_ && source_->IsOpen(); }
  const VideoSource* Source() const { return source_.get(); }

  // Starts decoding the first frame so that Play shows a picture at once. A prepared player
  // that has not played since holds that frame but shows nothing new (CurrentFrame keeps
  // what it had) and never waits for the decoder: its picture is decoded in the background
  // and shown from the first Update after Play.
  void Prepare();
  // A paused player resumes where it stands; a stopped or finished one starts from the start.
  void Play();
  void Pause();
  // Back to the start; keeps the picture on show but frees every other decoded frame.
  void Stop();
  bool IsPlaying() const { return state_ == State::Playing; }
  bool IsPrepared() const { return state_ == State::Playing || state_ == State::Paused; }

  int64_t FrameIndex() const { return frame_index_; }
  // Seeks; the time becomes that frame's time. A stopped player is paused there.
  void SetFrameIndex(int64_t index);
  double Time() const { return time_; }
  double Length() const;

  void SetAudioMute(int track, bool mute);
  bool AudioMuted(int track) const;

  // Returns the clip time heard from the audio device, negative while unknown. Unset: the
  // time comes from Update alone.
  void SetAudioClock(std::function<double()> clock) { audio_clock_ = std::move(clock); }
  void SetRealTime(bool real_time) { real_time_ = real_time; }
  // Bound on one wait for the decoder on the virtual clock.
  void SetWaitLimit(std::chrono::milliseconds limit) { wait_limit_ = limit; }

  // Advances a playing clip by the engine time passed since the previous Update (a clip that
  // was just started or resumed begins at the Update that follows), picks its frame. On the
  // virtual clock it waits for a clip still opening; in real-time mode a clip still opening
  // stands at its start and begins at the first Update after the open.
  UpdateResult Update(double engine_time_seconds);
  // The picture to draw; valid until the next call on this player. Empty for a player that
  // is only prepared.
  FrameView CurrentFrame() const;

  // The mixer's side, from any thread: the sound of the playing clip, silent when muted.
  // Returns the frames written; none while the clip does not play.
  std::size_t ReadAudio(float* out, std::size_t frames);
  // Clip time of the next sample ReadAudio returns; negative while unknown.
  double AudioTime() const;

  std::size_t BufferedBytes() const;

 private:
  enum class State { Stopped, Paused, Playing, Ended };
  void SetState(State s);
  void Rebase();
  int64_t IndexAt(double time) const;
  void Fetch();
  void Unpark(int64_t from);

  std::unique_ptr<VideoSource> source_;
  mutable std::mutex audio_mutex_;  // guards source_ against the mixer while it is replaced
  std::atomic<bool> playing_{false};
  std::atomic<bool> muted_{false};
  State state_ = State::Stopped;
  double time_ = 0;
  int64_t frame_index_ = 0;
  // A playing stretch: time = segment_time_ + (engine time - segment_start_). Measuring each
  // stretch from its start keeps pauses and resumes free of accumulated rounding.
  double segment_time_ = 0;
  double segment_start_ = 0;
  bool resume_pending_ = false;
  std::optional<double> last_engine_time_;
  std::shared_ptr<const VideoFrame> current_;
  std::function<double()> audio_clock_;
  bool real_time_ = false;
  std::chrono::milliseconds wait_limit_{5000};
  bool wait_warned_ = false;
  bool parked_ = false;  // standing still with its picture; the source is released
  bool cued_ = false;    // prepared and not played or moved since: its frame is not shown
  uint64_t fetched_ = 0;  // counts the frames taken into current_
  uint64_t shown_ = 0;    // the count CurrentFrame last showed
};

}  // namespace brivo
