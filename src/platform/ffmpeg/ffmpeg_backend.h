#pragma once
// Plugs the FFmpeg decoders into the engine: audio clips decode through DecodeAudio, and
// video players play clips through VideoPlayback.
#include <memory>

#include "platform/video_player.h"

namespace brivo {

// Installs the audio decoder and the video backend factory. real_time: a window run (the
// picture shows the newest decoded frame); otherwise the virtual clock waits for frames.
void InstallFfmpegBackends(bool real_time);

std::unique_ptr<VideoBackend> MakeFfmpegVideoBackend(bool real_time);

}  // namespace brivo
