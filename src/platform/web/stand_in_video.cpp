#include "platform/web/stand_in_video.h"

#include "platform/log.h"

namespace brivo::web {
namespace {

class StandInVideo : public VideoBackend {
 public:
  bool SetClip(const std::shared_ptr<VideoClip>& clip, std::string* error) override {
    clip_ = clip;
    return true;
  }
  void Prepare() override { prepared_ = true; }
  void Play() override {
    prepared_ = true;
    playing_ = true;
  }
  void Pause() override { playing_ = false; }
  void Stop() override { playing_ = false; }
  bool IsPlaying() const override { return playing_; }
  bool IsPrepared() const override { return prepared_; }
  int64_t FrameIndex() const override { return 0; }
  void SetFrameIndex(int64_t) override {}
  double Time() const override { return 0; }
  double Length() const override { return 0; }
  void SetAudioMute(int, bool) override {}
  bool AudioMuted(int) const override { return false; }
  Step Update(double) override {
    Step s;
    if (playing_) {
      Log::Info("Video stand-in (no video decoder in the browser build yet): clip reported as ended");
      playing_ = false;
      s.reached_end = true;
    }
    return s;
  }
  bool CurrentPicture(Pixels&) const override { return false; }

 private:
  std::shared_ptr<VideoClip> clip_;
  bool prepared_ = false;
  bool playing_ = false;
};

}  // namespace

std::unique_ptr<VideoBackend> MakeStandInVideoBackend() { return std::make_unique<StandInVideo>(); }

void InstallStandInVideo() { VideoPlayer::SetBackendFactory([] { return MakeStandInVideoBackend(); }); }

}  // namespace brivo::web
