/*
 * Connects FFmpeg decoding to the engine's audio and video interfaces. Installing sets a decoder
 * function for audio clips and a factory that gives each video player its own backend. A backend
 * forwards most calls to its VideoPlayback and adds two things: a voice in the shared audio sink
 * that pulls sound from the playback, and a copy of the current frame for the engine. The sink has
 * to be set before a clip is, because SetClip is where the voice is opened.
 */
#include "platform/ffmpeg/ffmpeg_backend.h"

#include <cstring>

#include "platform/ffmpeg/audio_decode.h"
#include "platform/ffmpeg/ffmpeg_video_source.h"
#include "platform/ffmpeg/video_playback.h"
#include "platform/engine_service.h"
#include "platform/log.h"

namespace brivo {
namespace {

VideoAudioSink& Sink() { return CurrentService<VideoAudioSink>(); }

class FfmpegVideoBackend : public VideoBackend {
 public:
  explicit FfmpegVideoBackend(bool real_time) { playback_.SetRealTime(real_time); }
  // The voice's callback captures this, so the voice is closed while playback_ still exists.
  ~FfmpegVideoBackend() override { CloseSound(); }

  bool SetClip(const std::shared_ptr<VideoClip>& clip, std::string* error) override {
    if (!clip || !clip->bytes()) {
      if (error) *error = "no clip data";
      return false;
    }
    std::string why;
    // The new source is opened before anything is torn down: a clip that fails to open leaves the
    // previous one and its sound in place.
    auto source = FfmpegVideoSource::OpenMemory(clip->bytes(), &why);
    if (!source) {
      if (error) *error = why;
      return false;
    }
    CloseSound();
    // Read now, because source is empty once it has been moved into playback_.
    bool has_audio = source->Info().has_audio;
    playback_.SetClip(std::move(source));
    if (has_audio && Sink().open) {
      // The picture follows what the device has been given of the sound.
      voice_ = Sink().open([this](float* out, size_t frames) { return playback_.ReadAudio(out, frames); });
      // Without a voice nobody pulls the sound, so its clock would not advance; the audio clock is
      // set only when the sink returned a nonzero id.
      if (voice_) playback_.SetAudioClock([this] { return playback_.AudioTime(); });
    }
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
    auto r = playback_.Update(now);
    return {r.reached_end, r.frame_changed};
  }
  bool CurrentPicture(Pixels& out) const override {
    FrameView f = playback_.CurrentFrame();
    if (!f) return false;
    out.width = f.width;
    out.height = f.height;
    // The buffer is called rgba, but the bytes are in BGRA order; order tells the reader.
    out.order = Pixels::Order::BGRA;
    out.opaque = f.opaque;
    out.rgba.resize(static_cast<size_t>(f.width) * f.height * 4);
    // Copied row by row because frame rows may be padded while the output is packed. A VideoFrame
    // 100 pixels wide has a stride of 448 bytes, of which 400 are copied.
    for (int y = 0; y < f.height; y++)
      std::memcpy(out.rgba.data() + static_cast<size_t>(y) * f.width * 4, f.pixels + static_cast<ptrdiff_t>(y) * f.stride,
                  static_cast<size_t>(f.width) * 4);
    return true;
  }

 private:
  // Zero means no voice, so a repeated call closes nothing. The clock is cleared as well, since it
  // followed the voice that is gone.
  void CloseSound() {
    if (voice_ && Sink().close) Sink().close(voice_);
    voice_ = 0;
    playback_.SetAudioClock(nullptr);
  }
  VideoPlayback playback_;
  int voice_ = 0;
};

}  // namespace

void SetVideoAudioSink(VideoAudioSink sink) { Sink() = std::move(sink); }

std::unique_ptr<VideoBackend> MakeFfmpegVideoBackend(bool real_time) {
  return std::make_unique<FfmpegVideoBackend>(real_time);
}

void InstallFfmpegBackends(bool real_time) {
  Decoders().audio = [](const std::string& bytes) -> std::shared_ptr<PcmData> {
    std::string error;
    auto pcm = DecodeAudio(std::span<const std::byte>(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()), &error);
    if (!pcm) {
      Log::Info("Audio could not be decoded: ", error);
      return nullptr;
    }
    auto out = std::make_shared<PcmData>();
    out->sample_rate = pcm->sample_rate;
    out->channels = pcm->channels;
    out->samples = std::move(pcm->samples);
    return out;
  };
  VideoPlayer::SetBackendFactory([real_time] { return MakeFfmpegVideoBackend(real_time); });
}

}  // namespace brivo
