#include "backends/ffmpeg/ffmpeg_backend.h"

#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "backends/ffmpeg/audio_decode.h"
#include "backends/ffmpeg/ffmpeg_video_source.h"
#include "backends/ffmpeg/video_playback.h"
#include "engine/audio.h"
#include "engine/engine_service.h"
#include "engine/log.h"

namespace brivo {
namespace {

VideoAudioSink& Sink() { return CurrentService<VideoAudioSink>(); }

std::span<const std::byte> SpanOf(const std::string& s) {
  return std::as_bytes(std::span(s.data(), s.size()));
}

// A clip's sound decoded as the mixer reads it; going back to the start opens it anew.
class ClipStream final : public PcmStream {
 public:
  explicit ClipStream(Bytes bytes) : bytes_(std::move(bytes)) { Rewind(); }
  bool ok() const { return decoder_ != nullptr; }
  std::size_t Read(float* out, std::size_t frames) override { return decoder_ ? decoder_->Read(out, frames) : 0; }
  bool Rewind() override {
    decoder_ = AudioStreamDecoder::Open(SpanOf(*bytes_), nullptr);
    return ok();
  }

 private:
  Bytes bytes_;  // the decoder reads from them
  std::unique_ptr<AudioStreamDecoder> decoder_;
};

class FfmpegVideoBackend : public VideoBackend {
 public:
  explicit FfmpegVideoBackend(bool real_time) { playback_.SetRealTime(real_time); }
  ~FfmpegVideoBackend() override { CloseSound(); }

  bool SetClip(const std::shared_ptr<VideoClip>& clip, std::string* error) override {
    if (!clip || !clip->bytes() || clip->bytes()->empty()) {
      if (error) *error = "no clip data";
      return false;
    }
    CloseSound();
    sound_checked_ = false;
    // Opened on the source's own thread: a prepared player is ready before its turn without
    // the demuxer's probe and the decoder's set-up on the frame thread.
    auto source = FfmpegVideoSource::OpenMemoryInBackground(clip->bytes());
    source_ = source.get();
    if (max_width_ > 0) source_->LimitPictureSize(max_width_, max_height_);
    if (exact_width_ > 0) source_->ScalePicturesTo(exact_width_, exact_height_);
    playback_.SetClip(std::move(source));
    return true;
  }
  void LimitPictureSize(int width, int height) override {
    max_width_ = width;
    max_height_ = height;
    if (source_) source_->LimitPictureSize(width, height);
  }
  void ScalePicturesTo(int width, int height) override {
    exact_width_ = width;
    exact_height_ = height;
    if (source_) source_->ScalePicturesTo(width, height);
  }
  bool OpenFailed(std::string* error) override {
    const VideoSource* s = playback_.Source();
    if (!s) return true;
    s->Info();  // waits for the open
    if (!s->OpenFailed()) return false;
    if (error) *error = s->DecodeError();
    return true;
  }
  void Prepare() override { playback_.Prepare(); }
  void Play() override { playback_.Play(); }
  void Pause() override { playback_.Pause(); }
  void Stop() override { playback_.Stop(); }
  bool IsPlaying() const override { return playback_.IsPlaying(); }
  bool IsPrepared() const override { return playback_.IsPrepared(); }
  int64_t FrameIndex() const override { return playback_.FrameIndex(); }
  void SetFrameIndex(int64_t i) override { playback_.SetFrameIndex(i); }
  double Time() const override { return playback_.Time(); }
  double Length() const override { return playback_.Length(); }
  void SetAudioMute(int track, bool mute) override { playback_.SetAudioMute(track, mute); }
  bool AudioMuted(int track) const override { return playback_.AudioMuted(track); }
  Step Update(double now) override {
    if (!sound_checked_ && playback_.IsOpen()) OpenSound();
    FollowVolume();
    auto r = playback_.Update(now);
    return {r.reached_end, r.frame_changed};
  }
  bool CurrentPicture(Pixels& out) const override {
    FrameView f = playback_.CurrentFrame();
    if (!f) return false;
    out.width = f.width;
    out.height = f.height;
    out.order = Pixels::Order::BGRA;
    out.opaque = f.opaque;
    out.rgba.resize(static_cast<size_t>(f.width) * f.height * 4);
    for (int y = 0; y < f.height; y++)
      std::memcpy(out.rgba.data() + static_cast<size_t>(y) * f.width * 4, f.pixels + static_cast<ptrdiff_t>(y) * f.stride,
                  static_cast<size_t>(f.width) * 4);
    return true;
  }

 private:
  // Once the clip is open: whether it has sound is known then.
  void OpenSound() {
    sound_checked_ = true;
    if (!playback_.Source()->Info().has_audio || !Sink().open) return;
    // The picture follows what the device has been given of the sound.
    // A clip's sound is a voice: the parent's voice volume holds for it as for narration.
    volume_ = AudioGains::Get().voice;
    voice_ = Sink().open([this](float* out, size_t frames) { return playback_.ReadAudio(out, frames); }, volume_);
    if (voice_) playback_.SetAudioClock([this] { return playback_.AudioTime(); });
  }
  void FollowVolume() {
    if (!voice_ || AudioGains::Get().voice == volume_) return;
    volume_ = AudioGains::Get().voice;
    if (Sink().set_volume) Sink().set_volume(voice_, volume_);
  }
  void CloseSound() {
    if (voice_ && Sink().close) Sink().close(voice_);
    voice_ = 0;
    playback_.SetAudioClock(nullptr);
  }
  VideoPlayback playback_;
  FfmpegVideoSource* source_ = nullptr;  // playback_'s
  int max_width_ = 0, max_height_ = 0;
  int exact_width_ = 0, exact_height_ = 0;
  int voice_ = 0;
  float volume_ = 1;  // the voice volume voice_ plays at
  bool sound_checked_ = false;
};

}  // namespace

void SetVideoAudioSink(VideoAudioSink sink) { Sink() = std::move(sink); }

std::unique_ptr<VideoBackend> MakeFfmpegVideoBackend(bool real_time) {
  return std::make_unique<FfmpegVideoBackend>(real_time);
}

// Pictures are big (8 MB at 1080p) and made on each source's own thread. glibc would serve
// them from one heap per thread once the first were freed (its mmap threshold follows the
// largest chunk freed), and keep those heaps resident after the player lets go: a fixed
// threshold returns every big buffer to the system when it is freed, and two heaps are
// plenty for a frame thread and a few decoders. 256 KB also takes in a 1080p picture's
// colour planes (half a megabyte each), which a closed decoder would otherwise leave in the
// heap, in pieces too small for the next decoder's pictures.
void KeepPictureMemoryReturnable() {
#if defined(__GLIBC__)
  static const bool once = [] {
    mallopt(M_MMAP_THRESHOLD, 256 << 10);
    mallopt(M_ARENA_MAX, 2);
    return true;
  }();
  (void)once;
#endif
}

void InstallFfmpegBackends(bool real_time) {
  KeepPictureMemoryReturnable();
  Decoders().audio = [](const std::string& bytes) -> std::shared_ptr<PcmData> {
    std::string error;
    auto pcm = DecodeAudio(SpanOf(bytes), &error);
    if (!pcm) {
      Log::Warn("Audio could not be decoded: ", error);
      return nullptr;
    }
    auto out = std::make_shared<PcmData>();
    out->sample_rate = pcm->sample_rate;
    out->channels = pcm->channels;
    out->samples = std::move(pcm->samples);
    return out;
  };
  Decoders().audio_stream = [](const Bytes& bytes) -> std::unique_ptr<PcmStream> {
    if (!bytes || bytes->empty()) return nullptr;
    auto stream = std::make_unique<ClipStream>(bytes);
    if (!stream->ok()) return nullptr;
    return stream;
  };
  VideoPlayer::SetBackendFactory([real_time] { return MakeFfmpegVideoBackend(real_time); });
}

}  // namespace brivo
