#pragma once
// Internal: the demuxer and decoders of one clip, used by one thread at a time. Reads a
// packet per step and hands out decoded pictures (numbered by presentation time) and sound
// in the mixer's format. Threading and queues belong to FfmpegVideoSource.
#include <memory>
#include <string>
#include <vector>

#include "backends/ffmpeg/audio_resampler.h"
#include "backends/ffmpeg/av_input.h"
#include "backends/ffmpeg/frame_converter.h"
#include "backends/ffmpeg/video_source.h"

namespace brivo::ff {

class StreamDecoder {
 public:
  struct Sink {
    // `frame` is only valid during the call; take a reference to keep it.
    virtual void OnPicture(AVFrame* frame, int64_t index) = 0;
    // `time` is the clip time of the first sample.
    virtual void OnSound(const float* samples, std::size_t frames, double time) = 0;

   protected:
    ~Sink() = default;
  };

  static std::unique_ptr<StreamDecoder> Open(std::unique_ptr<Input> input, std::string* error);

  const VideoInfo& info() const { return info_; }
  // Decoding goes on from the keyframe at or before frame `index`.
  bool Seek(int64_t index, std::string* error);
  // One thread (a player that only needs its first picture) or as many as the picture
  // deserves (a playing one); takes effect at the next Seek.
  void UseManyThreads(bool many);
  // Reads and decodes one packet. False once the stream is over and the decoders drained.
  bool Step(Sink& sink);
  // Closes the decoders (their reference pictures and threads go) and frees the spare
  // picture buffers; a Seek must follow, which opens them again.
  void Flush();
  std::shared_ptr<VideoFrame> Convert(const AVFrame* frame, int64_t index, int max_width = 0, int max_height = 0,
                                      int exact_width = 0, int exact_height = 0);
  // Presentation time in seconds of a picture this decoder gave out as `index`.
  double TimeOf(const AVFrame* frame, int64_t index) const;
  // Why the stream ended before its end; empty for a normal end.
  const std::string& error() const { return error_; }

 private:
  StreamDecoder() = default;
  bool Reopen(std::string* error);
  void DecodeVideo(const AVPacket* packet, Sink& sink);
  void DecodeAudio(const AVPacket* packet, Sink& sink);
  int64_t IndexOf(const AVFrame* frame);
  double SecondsOf(int64_t pts, const AVStream* stream) const;

  std::unique_ptr<Input> input_;
  int video_ = -1;
  int audio_ = -1;
  CodecPtr video_codec_;
  CodecPtr audio_codec_;
  PacketPtr packet_ = NewPacket();
  FramePtr frame_ = NewFrame();
  FrameConverter converter_;
  Resampler resampler_;
  std::vector<float> pcm_;
  VideoInfo info_;
  double start_seconds_ = 0;  // presentation time of the first picture
  int64_t last_index_ = -1;
  double sound_clock_ = -1;  // clip time of the next resampled sample; negative: unknown
  bool done_ = false;
  bool many_threads_ = true;
  std::string error_;
};

}  // namespace brivo::ff
