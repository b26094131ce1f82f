// The clip index reader of the browser build tells a player what the desktop decoder finds
// in the same clip, and refuses what the desktop refuses, without reading past the bytes.
#include <gtest/gtest.h>

#include "media_clips.h"
#include "backends/ffmpeg/ffmpeg_video_source.h"
#include "backends/browser/mp4_info.h"

namespace brivo {
namespace {

TEST(Mp4Info, AgreesWithTheDesktopDecoderOnEveryMp4Clip) {
  if (!test::ClipsAvailable()) GTEST_SKIP() << "no ffmpeg command line";
  for (const char* name : {"plain.mp4", "sound.mp4", "odd.mp4", "faststart.mp4", "cut.mp4", "cut_faststart.mp4"}) {
    SCOPED_TRACE(name);
    auto bytes = test::ClipBytes(name);
    std::string error;
    auto desktop = FfmpegVideoSource::OpenMemory(bytes, &error);
    auto info = web::ReadMp4Info(*bytes, &error);
    // A clip cut before its index is refused by both.
    ASSERT_EQ(static_cast<bool>(info), static_cast<bool>(desktop)) << error;
    if (!desktop) continue;
    const VideoInfo& d = desktop->Info();
    EXPECT_EQ(info->width, d.width);
    EXPECT_EQ(info->height, d.height);
    EXPECT_EQ(info->frame_count, d.frame_count);
    EXPECT_NEAR(info->frame_rate, d.frame_rate, 1e-6);
    EXPECT_NEAR(info->duration_seconds, d.duration_seconds, 1e-6);
    EXPECT_EQ(info->has_audio, d.has_audio);
  }
}

TEST(Mp4Info, RefusesWhatIsNoMp4VideoAndNeverReadsPastTheBytes) {
  if (!test::ClipsAvailable()) GTEST_SKIP() << "no ffmpeg command line";
  std::string error;
  EXPECT_FALSE(web::ReadMp4Info(*test::ClipBytes("notes.txt"), &error));
  EXPECT_FALSE(web::ReadMp4Info(*test::ClipBytes("rgb.mkv"), &error));
  EXPECT_FALSE(web::ReadMp4Info("", &error));
  EXPECT_FALSE(error.empty());
  // Every cut of a clip: either refused or read; an exact copy keeps a reader that runs
  // past the end visible to the sanitizers.
  const std::string whole = *test::ClipBytes("faststart.mp4");
  for (size_t n = 0; n < whole.size(); n += n < 4096 ? 1 : 997) {
    std::string cut = whole.substr(0, n);
    if (auto info = web::ReadMp4Info(cut, &error)) {
      EXPECT_GT(info->frame_count, 0);
    }
  }
  // A box whose size points past the end.
  std::string bad = whole;
  bad[0] = '\x7f';
  EXPECT_FALSE(web::ReadMp4Info(bad, &error));
}

}  // namespace
}  // namespace brivo
