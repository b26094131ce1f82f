#pragma once
// Video in the browser, for now: no decoder yet, so every clip is reported as ended as soon
// as it plays (logged once per clip), and the game goes on as after a clip.
#include <memory>

#include "platform/video_player.h"

namespace brivo::web {

std::unique_ptr<VideoBackend> MakeStandInVideoBackend();
void InstallStandInVideo();

}  // namespace brivo::web
