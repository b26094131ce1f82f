#pragma once
// Video source over FFmpeg: demuxes and decodes on a thread of its own, keeps a few RGBA
// pictures ready ahead of the one shown and the clip's sound for the mixer.
#include <memory>
#include <span>
#include <string>

#include "backends/ffmpeg/video_source.h"

namespace brivo {

class FfmpegVideoSource final : public VideoSource {
 public:
  // The clip is read from `bytes`, which `owner` keeps alive and unchanged.
  static std::unique_ptr<FfmpegVideoSource> OpenMemory(std::shared_ptr<const void> owner,
                                                       std::span<const std::byte> bytes,
                                                       std::string* error);
  static std::unique_ptr<FfmpegVideoSource> OpenMemory(std::shared_ptr<const std::string> bytes,
                                                       std::string* error);
  // Returns at once; the source's own thread opens the clip. Until it has, Info() waits
  // for it and frames are not ready; a clip that cannot be opened ends at once, its
  // reason in DecodeError().
  static std::unique_ptr<FfmpegVideoSource> OpenMemoryInBackground(std::shared_ptr<const std::string> bytes);
  static std::unique_ptr<FfmpegVideoSource> OpenFile(const std::string& path, std::string* error);
  ~FfmpegVideoSource() override;

  const VideoInfo& Info() const override;
  bool IsOpen() const override;
  bool OpenFailed() const override;
  void Start(int64_t frame_index) override;
  void Release() override;
  void SetQueueDepth(int frames) override;
  FrameLookup FrameFor(int64_t frame_index, std::chrono::milliseconds wait) override;
  std::size_t ReadAudio(float* out, std::size_t frames) override;
  double AudioPosition() const override;
  std::size_t BufferedBytes() const override;
  std::string DecodeError() const override;

  // Pictures bigger than width x height (where they are drawn) are delivered scaled down
  // to fit, aspect kept; 0 x 0 (the default): as decoded. Frames already made keep their size.
  void LimitPictureSize(int width, int height);
  // Pictures delivered at exactly width x height instead (the size a renderer that scales on
  // the CPU draws them at); 0 x 0: LimitPictureSize's rule. Frames already made keep their size.
  void ScalePicturesTo(int width, int height);
  // Frames the queue holds ahead at most, for the size pictures are delivered at.
  int QueueDepth() const;

  // How many times decoding restarted at a keyframe; seeks within the queue do not count.
  int SeekCount() const;

  struct Impl;

 private:
  explicit FfmpegVideoSource(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace brivo
