#pragma once
// Plugs the FFmpeg decoders into the engine: audio clips decode through DecodeAudio, and
// video players play clips through VideoPlayback.
#include <functional>
#include <memory>

#include "engine/video_player.h"

namespace brivo {

// Installs the audio decoder and the video backend factory. real_time: a window run (the
// picture shows the newest decoded frame); otherwise the virtual clock waits for frames.
void InstallFfmpegBackends(bool real_time);

std::unique_ptr<VideoBackend> MakeFfmpegVideoBackend(bool real_time);

// Sets the allocator up for big pictures made on worker threads (glibc: big buffers go back
// to the system when freed, few heaps). Process-wide; InstallFfmpegBackends does it.
void KeepPictureMemoryReturnable();

// Where a playing clip's sound goes in a window run: a streaming voice of the mixer. open
// gets a pull function (called on the audio thread) and the voice volume, and returns a
// voice; set_volume follows a change of that volume; close ends it and guarantees the pull
// is not called again. Unset (headless), clips play silently and their pictures follow the
// engine clock. One per engine context.
struct VideoAudioSink {
  std::function<int(std::function<size_t(float* out, size_t frames)> pull, float volume)> open;
  std::function<void(int voice)> close;
  std::function<void(int voice, float volume)> set_volume;
};
void SetVideoAudioSink(VideoAudioSink sink);

}  // namespace brivo
