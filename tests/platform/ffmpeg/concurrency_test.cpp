// The decoder thread against the frame thread and a mixer thread; meant for the thread
// sanitizer build as much as for the ordinary one.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "media_clips.h"
#include "platform/ffmpeg/ffmpeg_video_source.h"

namespace brivo::test {
namespace {

using namespace std::chrono_literals;

TEST(MediaThreads, MixerReadsWhileTheFrameThreadDrivesThePlayer) {
  if (!ClipsAvailable()) GTEST_SKIP() << "ffmpeg command line missing";
  VideoPlayback p;
  p.SetClip(FfmpegVideoSource::OpenMemory(ClipBytes("sound.mp4"), nullptr));
  std::atomic<bool> done{false};
  std::atomic<long> frames_read{0};
  std::thread mixer([&] {
    std::vector<float> buf(2 * 256);
    while (!done.load()) {
      frames_read += static_cast<long>(p.ReadAudio(buf.data(), 256));
      (void)p.AudioTime();
      std::this_thread::yield();
    }
  });
  double t = 0;
  for (int round = 0; round < 3; ++round) {
    p.Prepare();
    p.Play();
    for (int k = 0; k < 40; ++k) p.Update(t += 1 / 30.0);
    p.SetFrameIndex(5 + round * 10);
    p.Update(t);
    p.Pause();
    p.SetAudioMute(0, round % 2 == 0);
    p.Update(t += 0.1);
    p.Stop();
    p.SetClip(FfmpegVideoSource::OpenMemory(ClipBytes(round == 1 ? "rgb.mkv" : "sound.mp4"), nullptr));
  }
  p.SetClip(nullptr);
  done = true;
  mixer.join();
  EXPECT_GE(frames_read.load(), 0);
}

TEST(MediaThreads, SourcesDieCleanlyWhateverTheDecoderIsDoing) {
  if (!ClipsAvailable()) GTEST_SKIP() << "ffmpeg command line missing";
  auto bytes = ClipBytes("sound.mp4");
  for (int i = 0; i < 8; ++i) {
    auto s = FfmpegVideoSource::OpenMemory(bytes, nullptr);
    ASSERT_TRUE(s);
    if (i % 4 >= 1) s->Start(i * 3);
    if (i % 4 >= 2) s->FrameFor(i * 3, 10s);  // queue fills: the worker waits for room
    if (i % 4 == 3) s->Release();
  }
  // Restarts in quick succession without waiting in between still end on the right frame.
  auto s = FfmpegVideoSource::OpenMemory(bytes, nullptr);
  for (int64_t n : {40, 3, 27, 26, 0, 48, 12}) {
    s->Start(n);
    if (n % 2 == 0) s->FrameFor(n, 0ms);
  }
  FrameLookup got = s->FrameFor(12, 10s);
  ASSERT_TRUE(got.frame);
  EXPECT_EQ(FrameNumberOf(*got.frame), 12);
}

}  // namespace
}  // namespace brivo::test
