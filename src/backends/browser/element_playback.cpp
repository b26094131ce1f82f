#include "backends/browser/element_playback.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/log.h"

namespace brivo::web {

const char* MediaErrorName(int error) {
  switch (error) {
    case 1: return "loading aborted";
    case 2: return "network error";
    case 3: return "the browser could not decode it";
    case 4: return "the browser does not play this format";
    case MediaElement::kPlayRefused: return "the browser refused to play it";
    default: return "media error";
  }
}

namespace {

class ElementVideo : public VideoBackend {
 public:
  ElementVideo(MediaElementFactory factory, std::function<bool()> muted_everywhere, std::function<float()> voice_volume)
      : factory_(std::move(factory)),
        muted_everywhere_(std::move(muted_everywhere)),
        voice_volume_(std::move(voice_volume)) {}

  bool SetClip(const std::shared_ptr<VideoClip>& clip, std::string* error) override {
    if (!clip || !clip->bytes()) {
      if (error) *error = "no clip data";
      return false;
    }
    std::string why;
    auto info = ReadMp4Info(*clip->bytes(), &why);
    if (!info) {
      if (error) *error = why;
      return false;
    }
    auto element = factory_(clip->bytes(), *info);
    if (!element) {
      if (error) *error = "no video element";
      return false;
    }
    key_ = clip->key();
    info_ = *info;
    element_ = std::move(element);
    state_ = State::Stopped;
    time_ = 0;
    failed_ = false;
    copied_ = 0;
    sound_off_.reset();
    volume_.reset();
    return true;
  }

  void Prepare() override {
    if (!element_ || IsPrepared()) return;
    Restart();
    state_ = State::Paused;
  }
  void Play() override {
    if (!element_ || state_ == State::Playing) return;
    if (!IsPrepared()) Restart();
    state_ = State::Playing;
    last_engine_.reset();
    progress_engine_.reset();
    standing_at_.reset();
    if (!failed_) element_->Play();
  }
  void Pause() override {
    if (state_ != State::Playing) return;
    element_->Pause();
    if (!failed_) time_ = std::min(element_->Poll().time, Length());
    state_ = State::Paused;
  }
  void Stop() override {
    if (!element_) return;
    element_->Pause();
    Restart();
    state_ = State::Stopped;
  }
  bool IsPlaying() const override { return state_ == State::Playing; }
  bool IsPrepared() const override { return state_ == State::Playing || state_ == State::Paused; }
  int64_t FrameIndex() const override { return IndexAt(time_); }
  void SetFrameIndex(int64_t i) override {
    if (!element_) return;
    i = std::clamp<int64_t>(i, 0, std::max<int64_t>(info_.frame_count - 1, 0));
    time_ = static_cast<double>(i) / info_.frame_rate;
    // A little into the frame, so the element shows that frame and not the one before.
    const double at = time_ + 0.25 / info_.frame_rate;
    if (!IsPrepared()) state_ = State::Paused;
    // A player held on a still frame is asked for it again every update: no new seek.
    if (state_ == State::Paused && standing_at_ == at) return;
    SeekTo(at);
  }
  double Time() const override { return time_; }
  double Length() const override { return element_ ? info_.duration_seconds : 0; }
  void SetAudioMute(int track, bool mute) override {
    if (track == 0) muted_ = mute;
  }
  bool AudioMuted(int track) const override { return track == 0 && muted_; }

  Step Update(double now) override {
    Step s;
    if (!element_) return s;
    bool sound_off = muted_ || (muted_everywhere_ && muted_everywhere_());
    if (sound_off != sound_off_) {
      sound_off_ = sound_off;
      element_->SetMuted(sound_off);
    }
    FollowVolume();
    MediaElement::State e = element_->Poll();
    if (e.error && !failed_) {
      failed_ = true;
      Log::Info("Video clip could not be opened: ", key_, " (", MediaErrorName(e.error), ")");
      last_engine_.reset();
    }
    if (state_ == State::Playing) {
      const int64_t before = FrameIndex();
      bool end = false;
      if (failed_) {
        // The clip runs its length on the engine clock, from the update after it started.
        if (last_engine_) time_ += std::max(0.0, now - *last_engine_);
        last_engine_ = now;
      } else {
        time_ = e.time;
        end = e.ended;
        WatchProgress(e.time, now);
      }
      if (end || time_ >= Length()) {
        time_ = Length();
        element_->Pause();
        state_ = State::Ended;
        s.reached_end = true;
      }
      if (failed_) s.frame_changed = FrameIndex() != before;
    }
    if (!failed_ && e.presented != seen_) {
      seen_ = e.presented;
      s.frame_changed = true;
    }
    last_update_ = now;
    return s;
  }

  // False also when the element shows no picture newer than the last one copied: the
  // caller's target holds it already.
  bool CurrentPicture(Pixels& out) const override {
    if (!element_ || failed_ || seen_ == 0 || seen_ == copied_) return false;
    out.width = info_.width;
    out.height = info_.height;
    out.opaque = true;
    if (auto direct = element_->DirectPicture()) {
      out.source = std::move(direct);
      if (!out.rgba.empty()) std::vector<unsigned char>().swap(out.rgba);
      out.order = Pixels::Order::RGBA;
      copied_ = seen_;
      return true;
    }
    out.rgba.resize(static_cast<size_t>(info_.width) * info_.height * 4);
    if (!element_->CopyPicture(info_.width, info_.height, &out.order, out.rgba.data())) return false;
    out.source.reset();
    copied_ = seen_;
    return true;
  }

 private:
  enum class State { Stopped, Paused, Playing, Ended };
  static constexpr double kStallSeconds = 5;

  // An element that stops moving while it should play (a stall without an error) counts as
  // failed after a while, as the desktop player gives up waiting for its decoder.
  // Time the page did not run (a hidden tab, where the clips wait) does not count.
  void WatchProgress(double element_time, double now) {
    const bool page_slept = last_update_ && now - *last_update_ > 1.0;
    if (!progress_engine_ || element_time != progress_time_ || page_slept) {
      progress_time_ = element_time;
      progress_engine_ = now;
    } else if (now - *progress_engine_ > kStallSeconds) {
      // Held, so that it does not start late with its sound out of step.
      element_->Pause();
      failed_ = true;
      last_engine_ = now;
      Log::Info("Video decoder gave no frame ", FrameIndex() + 1, " within ", static_cast<int>(kStallSeconds * 1000),
                " ms: ", key_);
    }
  }

  void Restart() {
    time_ = 0;
    SeekTo(0);
  }
  void SeekTo(double t) {
    element_->Seek(t);
    standing_at_ = t;
  }
  void FollowVolume() {
    if (!voice_volume_) return;
    const float v = std::clamp(voice_volume_(), 0.0f, 1.0f);
    if (v == volume_) return;
    volume_ = v;
    element_->SetVolume(v);
  }
  int64_t IndexAt(double t) const {
    if (info_.frame_count <= 0) return 0;
    auto n = static_cast<int64_t>(std::floor(t * info_.frame_rate + 1e-6));
    return std::clamp<int64_t>(n, 0, info_.frame_count - 1);
  }

  MediaElementFactory factory_;
  std::function<bool()> muted_everywhere_;
  std::function<float()> voice_volume_;
  std::unique_ptr<MediaElement> element_;
  std::string key_;
  Mp4Info info_;
  State state_ = State::Stopped;
  double time_ = 0;
  bool muted_ = false;
  std::optional<bool> sound_off_;
  std::optional<float> volume_;  // what the element was last given
  std::optional<double> standing_at_;  // where a player that does not play was sent last
  bool failed_ = false;
  std::optional<double> last_engine_;
  double progress_time_ = 0;
  std::optional<double> progress_engine_;
  std::optional<double> last_update_;
  int64_t seen_ = 0;            // the element's picture count at the last update
  mutable int64_t copied_ = 0;  // ... at the last copy
};

}  // namespace

std::unique_ptr<VideoBackend> MakeElementVideoBackend(MediaElementFactory factory,
                                                      std::function<bool()> muted_everywhere,
                                                      std::function<float()> voice_volume) {
  return std::make_unique<ElementVideo>(std::move(factory), std::move(muted_everywhere), std::move(voice_volume));
}

}  // namespace brivo::web
