#pragma once
// Test clips made with the ffmpeg command line into a temporary folder, once per run.
// Every picture is one flat colour that encodes its frame number, so a test can read the
// frame shown back from its pixels.
#include <cstdint>
#include <memory>
#include <string>

#include "backends/ffmpeg/video_playback.h"

namespace brivo::test {

struct TestClip {
  const char* name;  // file name in the clip folder
  int width;
  int height;
  bool audio;
};

// 2 s at 25 fps (50 frames) each.
inline constexpr double kClipSeconds = 2.0;
inline constexpr int kClipFps = 25;
inline constexpr int kClipFrames = 50;

// "plain.mp4" H.264 yuv420p, "sound.mp4" with an AAC sine, "odd.mp4" 161x121 yuv444p,
// "rgb.mkv" FFV1 bgr0 with Vorbis sound, "faststart.mp4" with its index first;
// sounds "tone.ogg" (44.1 kHz mono 1.5 s) and "tone.wav" (22.05 kHz stereo 1 s);
// "notes.txt" (no media), "cut.mp4" and "cut_faststart.mp4" (first half of a clip).
const TestClip* VideoClips(int* count);
bool ClipsAvailable();  // false when the ffmpeg command line is missing
std::string ClipPath(const std::string& name);
std::shared_ptr<const std::string> ClipBytes(const std::string& name);

// The frame number encoded in a picture (read at its centre), or -1 when the colour is not
// one of the code's levels.
int64_t FrameNumberOf(const FrameView& view);
int64_t FrameNumberOf(const VideoFrame& frame);

// A playback of one of the clips from memory.
std::unique_ptr<VideoPlayback> PlayerFor(const std::string& name);

}  // namespace brivo::test
