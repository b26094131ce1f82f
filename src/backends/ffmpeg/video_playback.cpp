#include "backends/ffmpeg/video_playback.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"

namespace brivo {

VideoPlayback::VideoPlayback() = default;

VideoPlayback::~VideoPlayback() {
  std::lock_guard lock(audio_mutex_);
  source_.reset();
}

void VideoPlayback::SetState(State s) {
  state_ = s;
  playing_.store(s == State::Playing);
}

void VideoPlayback::SetClip(std::unique_ptr<VideoSource> source) {
  SetState(State::Stopped);
  std::unique_ptr<VideoSource> old;
  {
    std::lock_guard lock(audio_mutex_);
    old = std::move(source_);
    source_ = std::move(source);
  }
  old.reset();  // joins its decoder outside the mixer's lock
  time_ = 0;
  frame_index_ = 0;
  resume_pending_ = false;
  current_.reset();
  wait_warned_ = false;
  parked_ = false;
  cued_ = false;
  fetched_ = shown_ = 0;
}

int VideoPlayback::PlayingQueueFor(const VideoInfo& info) {
  const std::size_t frame = VideoFrame::StorageFor(std::max(info.width, 1), std::max(info.height, 1));
  return static_cast<int>(std::clamp<std::size_t>(kPlayingQueueBytes / frame, 3, kPlayingQueue));
}

double VideoPlayback::Length() const { return source_ ? source_->Info().duration_seconds : 0; }

void VideoPlayback::Prepare() {
  if (!source_ || IsPrepared()) return;
  time_ = 0;
  frame_index_ = 0;
  source_->SetQueueDepth(kPreparedQueue);
  source_->Start(0);
  SetState(State::Paused);
  cued_ = true;
}

void VideoPlayback::Unpark(int64_t from) {
  if (!parked_) return;
  parked_ = false;
  source_->Start(from);
}

void VideoPlayback::Play() {
  if (!source_ || state_ == State::Playing) return;
  cued_ = false;
  // The depth first: a source that restarts decodes with threads fit for playing. A clip
  // still opening gets the smallest playing depth rather than a wait for its size.
  source_->SetQueueDepth(source_->IsOpen() ? PlayingQueueFor(source_->Info()) : 3);
  if (!IsPrepared()) {
    time_ = 0;
    frame_index_ = 0;
    parked_ = false;
    source_->Start(0);
  }
  Unpark(frame_index_);
  resume_pending_ = true;
  SetState(State::Playing);
}

void VideoPlayback::Pause() {
  if (state_ == State::Playing) SetState(State::Paused);
}

void VideoPlayback::Stop() {
  if (!source_) return;
  SetState(State::Stopped);
  parked_ = false;
  cued_ = false;
  source_->Release();
  time_ = 0;
  frame_index_ = 0;
  resume_pending_ = false;
}

void VideoPlayback::SetFrameIndex(int64_t index) {
  if (!source_) return;
  cued_ = false;
  const VideoInfo& info = source_->Info();
  frame_index_ = std::clamp<int64_t>(index, 0, std::max<int64_t>(info.frame_count - 1, 0));
  time_ = static_cast<double>(frame_index_) / info.frame_rate;
  if (!IsPrepared()) {
    source_->SetQueueDepth(kPreparedQueue);
    SetState(State::Paused);
    parked_ = false;
    source_->Start(frame_index_);
  } else if (parked_ && current_ && current_->index() == frame_index_) {
    // Already showing that frame: the source stays released.
  } else {
    parked_ = false;
    source_->Start(frame_index_);
  }
  Rebase();
}

void VideoPlayback::Rebase() {
  if (state_ != State::Playing || resume_pending_) return;
  segment_time_ = time_;
  segment_start_ = last_engine_time_.value_or(0);
}

void VideoPlayback::SetAudioMute(int track, bool mute) {
  if (track == 0) muted_.store(mute);
}

bool VideoPlayback::AudioMuted(int track) const { return track == 0 && muted_.load(); }

int64_t VideoPlayback::IndexAt(double time) const {
  const VideoInfo& info = source_->Info();
  if (info.frame_count <= 0) return 0;
  auto n = static_cast<int64_t>(std::floor(time * info.frame_rate + 1e-6));
  return std::clamp<int64_t>(n, 0, info.frame_count - 1);
}

VideoPlayback::UpdateResult VideoPlayback::Update(double engine_time_seconds) {
  UpdateResult result;
  if (last_engine_time_ && engine_time_seconds < *last_engine_time_) {
    // A clock that steps back (reset) must not rewind the clip.
    segment_time_ = time_;
    segment_start_ = engine_time_seconds;
  }
  last_engine_time_ = engine_time_seconds;
  if (!source_) return result;
  if (real_time_ && !source_->IsOpen()) {
    if (state_ == State::Playing) resume_pending_ = true;  // counts from the first Update after the open
    return result;
  }
  if (state_ == State::Playing && (source_->Info(), source_->OpenFailed())) {
    // A clip that turned out unplayable plays nothing, as if it had none.
    SetState(State::Stopped);
    return result;
  }

  bool end = false;
  if (state_ == State::Playing) {
    if (resume_pending_) {
      resume_pending_ = false;
      segment_time_ = time_;
      segment_start_ = engine_time_seconds;
    }
    time_ = segment_time_ + std::max(0.0, engine_time_seconds - segment_start_);
    if (audio_clock_ && source_->Info().has_audio) {
      double heard = audio_clock_();
      if (heard >= 0) {
        time_ = heard;
        segment_time_ = heard;
        segment_start_ = engine_time_seconds;
      }
    }
    if (time_ >= Length()) {
      time_ = Length();
      end = true;
    }
    frame_index_ = IndexAt(time_);
  }
  if (IsPrepared() && !parked_) {
    Fetch();
    if (state_ == State::Paused && current_ && current_->index() == frame_index_) {
      source_->Release();
      parked_ = true;
    }
  }
  if (!cued_ && current_ && fetched_ != shown_) {
    shown_ = fetched_;
    result.frame_changed = true;
  }
  if (end) {
    // A finished player keeps only its last picture.
    source_->Release();
    SetState(State::Ended);
    result.reached_end = true;
  }
  return result;
}

void VideoPlayback::Fetch() {
  // A restarted source decodes the frame on show again; nothing to wait for until the next.
  const bool have = current_ && current_->index() == frame_index_;
  // Nobody sees a prepared player's picture before it plays: no reason to wait for it.
  const bool wait_for_it = !real_time_ && !have && !cued_;
  FrameLookup got = source_->FrameFor(frame_index_, wait_for_it ? wait_limit_ : std::chrono::milliseconds(0));
  if (!got.settled && wait_for_it && !wait_warned_) {
    wait_warned_ = true;
    Log::Error("Video decoder gave no frame ", frame_index_, " within ", wait_limit_.count(), " ms");
  }
  if (got.frame && got.frame != current_) {
    current_ = std::move(got.frame);
    ++fetched_;
  }
}

FrameView VideoPlayback::CurrentFrame() const {
  if (!current_ || cued_) return {};
  return {current_->data(), current_->width(), current_->height(), current_->stride(),
          current_->index(), current_->opaque()};
}

std::size_t VideoPlayback::ReadAudio(float* out, std::size_t frames) {
  std::lock_guard lock(audio_mutex_);
  if (!source_ || !playing_.load()) return 0;
  std::size_t n = source_->ReadAudio(out, frames);
  if (muted_.load()) std::fill(out, out + n * 2, 0.0f);
  return n;
}

double VideoPlayback::AudioTime() const {
  std::lock_guard lock(audio_mutex_);
  return source_ ? source_->AudioPosition() : -1;
}

std::size_t VideoPlayback::BufferedBytes() const {
  std::size_t total = source_ ? source_->BufferedBytes() : 0;
  // A stopped or parked player's picture is no longer in its source's queue.
  if (current_ && (!IsPrepared() || parked_)) total += current_->bytes();
  return total;
}

}  // namespace brivo
