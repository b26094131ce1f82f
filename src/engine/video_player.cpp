/*
 * Plays video clips on a component by handing the work to a backend, chosen anew each time a clip
 * is set. The timing backend here only counts time; a factory stored per engine supplies any
 * other. SetClip must succeed before playback calls do anything, since without a backend they are
 * ignored and the queries give defaults such as frame -1. Each Update advances the backend by the
 * engine clock, copies a new picture into the target texture when the frame differs from the one
 * shown, and raises the end event last.
 */
#include "engine/video_player.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

#include "engine/clock.h"
#include "engine/engine_context.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/screen.h"
#include "engine/widgets.h"

namespace brivo {
namespace {

VideoPlayer::Factory& FactorySlot() {
  return EngineContext::Current().Service<VideoPlayer::Factory>();
}

// Test clips stored as files: the text "synthetic-clip LENGTH FPS".
bool ParseSyntheticClip(const Bytes& b, double* len, double* fps) {
  // "synthetic-clip 2.5 24" means 2.5 seconds at 24 frames per second. Bytes shorter than the tag
  // simply compare unequal.
  static const std::string kTag = "synthetic-clip ";
  if (!b || b->compare(0, kTag.size(), kTag) != 0) return false;
  std::istringstream in(b->substr(kTag.size()));
  return static_cast<bool>(in >> *len >> *fps);
}

class TimingBackend : public VideoBackend {
 public:
  bool SetClip(const std::shared_ptr<VideoClip>& clip, std::string* error) override {
    double len = clip ? clip->synthetic_length : 0, fps = clip ? clip->synthetic_fps : 0;
    // The result is not tested: a text with a length but no rate still fills len, and the rate
    // then falls back to 30 below.
    if (clip && len <= 0) ParseSyntheticClip(clip->bytes(), &len, &fps);
    if (len <= 0) {
      if (error) *error = "no decoder for this clip";
      return false;
    }
    length_ = len;
    fps_ = fps > 0 ? fps : 30;
    Stop();
    return true;
  }
  void Prepare() override { prepared_ = true; }
  void Play() override {
    if (state_ == State::Playing) return;
    // Only a paused clip resumes where it was; a stopped or ended one starts again from 0.
    if (state_ != State::Paused) time_ = 0;
    state_ = State::Playing;
    prepared_ = true;
    // Forgetting the last update time keeps the pause, or the wait before starting, out of the
    // clip's time.
    last_.reset();
  }
  void Pause() override {
    if (state_ == State::Playing) state_ = State::Paused;
    prepared_ = true;
  }
  void Stop() override {
    state_ = State::Stopped;
    time_ = 0;
    prepared_ = false;
  }
  bool IsPlaying() const override { return state_ == State::Playing; }
  bool IsPrepared() const override { return prepared_; }
  // The small addition absorbs rounding: frame 29 at 100 fps is stored as 0.29 s, and 0.29 * 100
  // comes out just below 29, which floor alone would turn into 28.
  int64_t FrameIndex() const override { return static_cast<int64_t>(std::floor(time_ * fps_ + 1e-9)); }
  void SetFrameIndex(int64_t i) override {
    time_ = std::clamp(static_cast<double>(i) / fps_, 0.0, length_);
    // Play rewinds a stopped clip, so a seek moves it to Paused to let the next Play start from
    // the chosen frame.
    if (state_ == State::Stopped) state_ = State::Paused;
  }
  double Time() const override { return time_; }
  double Length() const override { return length_; }
  void SetAudioMute(int, bool m) override { muted_ = m; }
  bool AudioMuted(int) const override { return muted_; }
  Step Update(double now) override {
    Step s;
    if (state_ == State::Playing) {
      // A clip just started or resumed begins counting at this update.
      if (last_) {
        int64_t before = FrameIndex();
        // If the first update after Play comes at 10.0 and the next at 10.5, the first only
        // records the time and the second adds 0.5 s, which is frame 15 at 30 fps.
        time_ += now - *last_;
        if (time_ >= length_) {
          // Time is held at the length however late the update comes, and leaving Playing makes
          // reached_end come once per run.
          time_ = length_;
          state_ = State::Ended;
          s.reached_end = true;
        }
        s.frame_changed = FrameIndex() != before;
      }
      last_ = now;
    } else {
      last_.reset();
    }
    return s;
  }
  bool CurrentPicture(Pixels&) const override { return false; }

 private:
  enum class State { Stopped, Paused, Playing, Ended };
  State state_ = State::Stopped;
  bool prepared_ = false;
  bool muted_ = false;
  double length_ = 0, fps_ = 30, time_ = 0;
  std::optional<double> last_;
};

}  // namespace

std::unique_ptr<VideoBackend> MakeTimingVideoBackend() { return std::make_unique<TimingBackend>(); }

// Stored for the current engine and read when a clip is set, so players that already have a
// backend keep it.
void VideoPlayer::SetBackendFactory(Factory f) { FactorySlot() = std::move(f); }

// Copies the scene settings only. The backend, the picture target and the listeners stay with the
// original; the copy makes its own in Awake.
VideoPlayer::VideoPlayer(const VideoPlayer& o)
    : ComponentOf(o), clip_field(o.clip_field), render_texture_size(o.render_texture_size) {}

VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::Awake() {
  // The target is made before SetClip because SetClip reads its size to bound the pictures.
  if (render_texture_size.x > 0 && render_texture_size.y > 0 && !targetTexture)
    targetTexture = std::make_shared<RenderTexture>(object().name() + "/RenderTexture",
                                                    static_cast<int>(render_texture_size.x),
                                                    static_cast<int>(render_texture_size.y));
  if (clip_field && !clip_) SetClip(clip_field);
}

void VideoPlayer::SetClip(std::shared_ptr<VideoClip> c) {
  // Everything learnt about the previous clip is cleared before the early returns, so a null,
  // released or unplayable clip leaves no old backend running. clip_ stays set even when opening
  // fails; HasClip tells whether it can play.
  clip_ = std::move(c);
  backend_.reset();
  shown_frame_ = -1;
  scaled_w_ = scaled_h_ = 0;
  open_checked_ = open_failed_ = false;
  if (!clip_ || clip_->released()) return;
  std::unique_ptr<VideoBackend> b;
  double len = 0, fps = 0;
  if (clip_->synthetic_length > 0 || ParseSyntheticClip(clip_->bytes(), &len, &fps) || !FactorySlot())
    b = MakeTimingVideoBackend();
  else
    b = FactorySlot()();
  std::string error;
  if (!b->SetClip(clip_, &error)) {
    Log::Info("Video clip could not be opened: ", clip_->key(), " (", error, ")");
    return;
  }
  backend_ = std::move(b);
  // No bigger than where it is drawn: its object's rectangle in screen pixels (a window
  // smaller than the design space draws it smaller), or its render target if larger.
  const float zoom = std::max(Screen::Fit().zoom, 1.0f);
  int w = static_cast<int>(std::ceil(object().size.x / zoom)), h = static_cast<int>(std::ceil(object().size.y / zoom));
  // Larger is judged by pixel area, and both sides are then taken together: a 400 x 400 target
  // replaces an 800 x 100 rectangle.
  if (targetTexture && targetTexture->width() * targetTexture->height() > w * h) {
    w = targetTexture->width();
    h = targetTexture->height();
  }
  if (w > 0 && h > 0) backend_->LimitPictureSize(w, h);
}

bool VideoPlayer::HasClip() const {
  if (!backend_) return false;
  // OpenFailed may wait for a background open, so it is asked once per clip and the answer kept;
  // SetClip clears it. The failure is therefore logged once too.
  if (!open_checked_) {
    open_checked_ = true;
    std::string error;
    open_failed_ = backend_->OpenFailed(&error);
    if (open_failed_) Log::Info("Video clip could not be opened: ", clip_ ? clip_->key() : "", " (", error, ")");
  }
  return !open_failed_;
}

void VideoPlayer::Prepare() {
  if (backend_) backend_->Prepare();
}
void VideoPlayer::Play() {
  if (backend_) backend_->Play();
}
void VideoPlayer::Pause() {
  if (backend_) backend_->Pause();
}
void VideoPlayer::Stop() {
  if (backend_) backend_->Stop();
}
bool VideoPlayer::isPlaying() const { return backend_ && backend_->IsPlaying(); }
bool VideoPlayer::isPrepared() const { return backend_ && backend_->IsPrepared(); }
int64_t VideoPlayer::frame() const { return backend_ ? backend_->FrameIndex() : -1; }
void VideoPlayer::SetFrame(int64_t f) {
  if (backend_) backend_->SetFrameIndex(f);
}
double VideoPlayer::time() const { return backend_ ? backend_->Time() : 0; }
double VideoPlayer::length() const { return backend_ ? backend_->Length() : 0; }
void VideoPlayer::SetDirectAudioMute(int track, bool mute) {
  if (backend_) backend_->SetAudioMute(track, mute);
}
bool VideoPlayer::GetDirectAudioMute(int track) const { return backend_ && backend_->AudioMuted(track); }

// Needs a backend, which Update has checked. shown_frame_ moves on only after a picture was really
// copied, so a frame whose picture was not ready is tried again at the next update.
void VideoPlayer::ShowPicture() {
  auto fill = [this](Pixels& p) { return backend_->CurrentPicture(p); };
  if (!targetTexture) {
    Pixels p;
    if (!fill(p)) return;
    // With no target set, the first picture decides the texture's size.
    targetTexture = std::make_shared<RenderTexture>(object().name() + "/Picture", p.width, p.height);
    targetTexture->Upload(std::move(p));
  } else if (!targetTexture->Refill(fill)) {
    return;
  }
  shown_frame_ = backend_->FrameIndex();
  if (auto* img = object().GetComponent<Image>(); img && img->sprite != targetTexture) img->sprite = targetTexture;
}

void VideoPlayer::Update() {
  if (!backend_) return;
  // Passed on before the backend advances, and only when the drawn size changed.
  if (targetTexture &&
      (targetTexture->cpu_scaled_width != scaled_w_ || targetTexture->cpu_scaled_height != scaled_h_)) {
    scaled_w_ = targetTexture->cpu_scaled_width;
    scaled_h_ = targetTexture->cpu_scaled_height;
    backend_->ScalePicturesTo(scaled_w_, scaled_h_);
  }
  auto step = backend_->Update(engine().clock.NowSeconds());
  // A seek on a paused player changes the frame without playing.
  if (step.frame_changed || backend_->FrameIndex() != shown_frame_) ShowPicture();
  if (step.reached_end) {
    // A listener may destroy this player, so anything added after the event must stay behind the
    // check of self.
    Ref<VideoPlayer> self(this);
    loopPointReached.Raise(this);
    if (!self) return;
  }
}

}  // namespace brivo
