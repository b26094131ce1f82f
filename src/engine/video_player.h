#pragma once
// Video players: a clip played into the player's own image or a render target, with
// prepare, play, pause, stop, frame index, time, length, audio mute and an end-of-clip
// notification. Driven by the engine clock. The decoding backend is installed by the app
// (FFmpeg); without one, and for clips made for tests, a timing-only backend runs the
// clip's length and frame rate with no pictures.
#include <functional>
#include <memory>
#include <string>

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/event.h"

namespace brivo {

class VideoBackend {
 public:
  struct Step {
    bool reached_end = false;
    bool frame_changed = false;
  };
  virtual ~VideoBackend() = default;
  // False (with a reason) when the clip cannot be played: the player then has no clip.
  virtual bool SetClip(const std::shared_ptr<VideoClip>& clip, std::string* error) = 0;
  virtual void Prepare() = 0;
  virtual void Play() = 0;
  virtual void Pause() = 0;
  virtual void Stop() = 0;
  virtual bool IsPlaying() const = 0;
  virtual bool IsPrepared() const = 0;
  virtual int64_t FrameIndex() const = 0;
  virtual void SetFrameIndex(int64_t i) = 0;
  virtual double Time() const = 0;
  virtual double Length() const = 0;
  virtual void SetAudioMute(int track, bool mute) = 0;
  virtual bool AudioMuted(int track) const = 0;
  virtual Step Update(double engine_seconds) = 0;
  // Copies the current picture into out, reusing its buffer; false (out untouched) when
  // there is none.
  virtual bool CurrentPicture(Pixels& out) const = 0;
  // A backend may accept a clip in SetClip and open it in the background. This waits for
  // such an open and is true when it failed (error: why); the player then has no clip.
  virtual bool OpenFailed(std::string* /*error*/) { return false; }
  // Where the picture is drawn: a backend may deliver pictures bigger than this scaled down
  // (aspect kept). Never larger pictures than the clip's own. 0 x 0: no bound.
  virtual void LimitPictureSize(int /*width*/, int /*height*/) {}
  // Where a renderer that scales on the CPU draws the picture, in pixels: a backend may
  // deliver pictures of exactly that size, scaled while they are converted, so a frame
  // drawn copies them instead of scaling them. 0 x 0: LimitPictureSize's rule again.
  virtual void ScalePicturesTo(int /*width*/, int /*height*/) {}
};

// The backend for clips made for tests (synthetic_length / synthetic_fps, or a file holding
// the text "synthetic-clip LENGTH FPS"): exact timing, no pictures, no sound.
std::unique_ptr<VideoBackend> MakeTimingVideoBackend();

class VideoPlayer : public ComponentOf<VideoPlayer> {
 public:
  static constexpr const char* kTypeName = "VideoPlayer";
  template <class B>
  static void Describe(B& b) {
    b.Field("Clip", &VideoPlayer::clip_field)
        .Field("RenderTexture", &VideoPlayer::render_texture_size)
        .Op("Play", &VideoPlayer::Play)
        .Op("Pause", &VideoPlayer::Pause)
        .Op("Stop", &VideoPlayer::Stop);
  }
  using Factory = std::function<std::unique_ptr<VideoBackend>()>;
  // The app installs the decoding backend; clips with a file need it.
  static void SetBackendFactory(Factory f);

  VideoPlayer() = default;
  VideoPlayer(const VideoPlayer& o);
  ~VideoPlayer() override;

  // Scene settings: a clip from the built-in resources, and the size of a render target
  // to create ([w, h]; [0, 0] draws into the object's own Image).
  std::shared_ptr<VideoClip> clip_field;
  Vec2 render_texture_size;

  void SetClip(std::shared_ptr<VideoClip> c);
  const std::shared_ptr<VideoClip>& clip() const { return clip_; }
  // Waits for a clip the backend still opens in the background.
  bool HasClip() const;
  void Prepare();
  void Play();
  void Pause();
  void Stop();
  bool isPlaying() const;
  bool isPrepared() const;
  int64_t frame() const;
  void SetFrame(int64_t f);
  double time() const;
  double length() const;
  void SetDirectAudioMute(int track, bool mute);
  bool GetDirectAudioMute(int track) const;

  // The picture target; emptied by Release() on it.
  std::shared_ptr<RenderTexture> targetTexture;

  Event<VideoPlayer*> loopPointReached;

  void Awake() override;
  void Update() override;

 private:
  void ShowPicture();
  std::shared_ptr<VideoClip> clip_;
  std::unique_ptr<VideoBackend> backend_;
  int64_t shown_frame_ = -1;  // the frame whose picture the target holds
  int scaled_w_ = 0, scaled_h_ = 0;  // the size last passed to ScalePicturesTo
  // What HasClip learnt of a background open; the backend itself plays nothing after one
  // that failed.
  mutable bool open_checked_ = false;
  mutable bool open_failed_ = false;
};

}  // namespace brivo
