#pragma once
// Video in the browser, for now: no decoder yet, so every clip plays for three seconds of nothing
// and then ends (logged once per clip), and the game goes on as after a clip.
#include <memory>

#include "platform/video_player.h"

namespace brivo::web {

std::unique_ptr<VideoBackend> MakeStandInVideoBackend();
void InstallStandInVideo();

}  // namespace brivo::web
