#pragma once
// Caption files (WebVTT): the cues of a clip or a narration, and the text due at a time.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brivo {

struct CaptionCue {
  double start = 0;  // seconds from the start of the clip
  double end = 0;    // the cue shows while start <= t < end
  std::string text;  // tags removed, entities decoded; lines joined by "\n"
};

struct CaptionTrack {
  std::vector<CaptionCue> cues;      // in start order
  std::vector<std::string> skipped;  // "line N: why" for each cue block that was left out
  // Every cue due at t, one per line, or "".
  std::string TextAt(double t) const;
};

// A file that is not WebVTT at all (no "WEBVTT" first line) gives nothing, with the reason
// in *error; broken cues inside a good file are left out and listed in `skipped`.
std::optional<CaptionTrack> ParseWebVtt(std::string_view text, std::string* error = nullptr);

}  // namespace brivo
