#pragma once
// What a player must know of an MP4 clip before the browser has looked at it: the picture
// size, frame rate, frame count and length of its video track, and whether it has sound.
// Read from the clip's index alone, so a clip that is not one is refused at once, as the
// desktop decoder refuses it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brivo::web {

struct Mp4Info {
  int width = 0;
  int height = 0;
  double frame_rate = 0;
  int64_t frame_count = 0;
  double duration_seconds = 0;  // frame_count / frame_rate, as the desktop player counts
  bool has_audio = false;
};

// Null (with a reason) when the bytes hold no MP4 video track with samples.
std::optional<Mp4Info> ReadMp4Info(std::string_view bytes, std::string* error);

}  // namespace brivo::web
