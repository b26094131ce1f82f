#include "platform/web/stand_in_video.h"

#include <algorithm>

#include "platform/log.h"

namespace brivo::web {
namespace {

class StandInVideo : public VideoBackend {
 public:
  bool SetClip(const std::shared_ptr<VideoClip>& clip, std::string*) override {
    clip_ = clip;
    time_ = 0;
    return true;
  }
  void Prepare() override { prepared_ = true; }
  void Play() override {
    prepared_ = true;
    if (time_ >= kLength) time_ = 0;
    playing_ = true;
    started_ = -1;
  }
  void Pause() override { playing_ = false; }
  void Stop() override {
    playing_ = false;
    time_ = 0;
  }
  bool IsPlaying() const override { return playing_; }
  bool IsPrepared() const override { return prepared_; }
  int64_t FrameIndex() const override { return static_cast<int64_t>(time_ * kFps); }
  void SetFrameIndex(int64_t frame) override {
    time_ = std::min(kLength, static_cast<double>(frame) / kFps);
    started_ = -1;
  }
  double Time() const override { return time_; }
  double Length() const override { return kLength; }
  void SetAudioMute(int, bool) override {}
  bool AudioMuted(int) const override { return false; }
  // The clip runs for its stand-in length on the engine's clock, so what watches a clip's
  // last moment (the quiz's end-of-clip check) sees it playing, then it ends.
  Step Update(double now) override {
    Step s;
    if (!playing_) return s;
    if (started_ < 0) started_ = now - time_;
    time_ = std::min(kLength, now - started_);
    if (time_ >= kLength) {
      Log::Info("Video stand-in (no video decoder in the browser build yet): clip reported as ended");
      playing_ = false;
      s.reached_end = true;
    }
    return s;
  }
  bool CurrentPicture(Pixels&) const override { return false; }

 private:
  static constexpr double kLength = 3.0;  // about a sample clip
  static constexpr double kFps = 25.0;
  std::shared_ptr<VideoClip> clip_;
  bool prepared_ = false;
  bool playing_ = false;
  double time_ = 0;      // seconds into the clip
  double started_ = -1;  // engine time of the clip's start, once it runs
};

}  // namespace

std::unique_ptr<VideoBackend> MakeStandInVideoBackend() { return std::make_unique<StandInVideo>(); }

void InstallStandInVideo() { VideoPlayer::SetBackendFactory([] { return MakeStandInVideoBackend(); }); }

}  // namespace brivo::web
