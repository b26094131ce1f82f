// The decoder thread against the frame thread and a mixer thread; meant for the thread
// sanitizer build as much as for the ordinary one.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "media_clips.h"
#include "backends/ffmpeg/ffmpeg_video_source.h"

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

// Sources opened on their own thread, dropped or driven before, during and after the open.
TEST(MediaThreads, BackgroundOpensSurviveAnythingTheFrameThreadDoes) {
  if (!ClipsAvailable()) GTEST_SKIP() << "ffmpeg command line missing";
  auto bytes = ClipBytes("sound.mp4");
  for (int i = 0; i < 12; ++i) {
    auto s = FfmpegVideoSource::OpenMemoryInBackground(bytes);
    ASSERT_TRUE(s);
    switch (i % 4) {
      case 0: break;  // destroyed while it opens
      case 1: s->Start(i); break;
      case 2:
        s->SetQueueDepth(8);
        s->Start(i);
        s->Release();
        break;
      case 3: (void)s->FrameFor(i, 0ms); break;
    }
  }
  // Destroyed while the open reads: many at once, none waited for.
  std::vector<std::unique_ptr<FfmpegVideoSource>> many;
  for (int i = 0; i < 8; ++i) many.push_back(FfmpegVideoSource::OpenMemoryInBackground(bytes));
  many.clear();

  // A start before the open still lands on the frame asked for, with its sound.
  auto s = FfmpegVideoSource::OpenMemoryInBackground(bytes);
  s->SetQueueDepth(4);
  s->Start(20);
  FrameLookup got = s->FrameFor(20, 10s);
  ASSERT_TRUE(got.frame);
  EXPECT_EQ(FrameNumberOf(*got.frame), 20);
  const double heard_from = s->AudioPosition();
  EXPECT_TRUE(heard_from < 0 || heard_from >= 0.8 - 1e-3) << "sound from before the start: " << heard_from;
}

// The player on a source still opening: prepared and played before the open ended, with the
// mixer reading; on the virtual clock what it shows is what a source opened in place shows.
TEST(MediaThreads, PlayerPreparedAndPlayedBeforeItsClipIsOpen) {
  if (!ClipsAvailable()) GTEST_SKIP() << "ffmpeg command line missing";
  auto bytes = ClipBytes("sound.mp4");
  std::atomic<bool> done{false};
  VideoPlayback p;
  std::thread mixer([&] {
    std::vector<float> buf(2 * 256);
    while (!done.load()) {
      (void)p.ReadAudio(buf.data(), 256);
      std::this_thread::yield();
    }
  });
  for (int round = 0; round < 3; ++round) {
    p.SetClip(FfmpegVideoSource::OpenMemoryInBackground(bytes));
    if (round != 1) p.Prepare();
    p.Play();
    double t = 5;
    for (int k = 0; k < 30; ++k) {
      p.Update(t += 1 / 60.0);
      ASSERT_EQ(FrameNumberOf(p.CurrentFrame()), p.FrameIndex()) << "round " << round << " update " << k;
    }
    EXPECT_NEAR(p.Time(), 29 / 60.0, 1e-9);
  }
  // Real time: a frame loop that never waits; the clip starts once it is open.
  p.SetClip(FfmpegVideoSource::OpenMemoryInBackground(bytes));
  p.SetRealTime(true);
  p.Prepare();
  p.Play();
  for (int i = 0; i < 5000 && !p.CurrentFrame(); ++i) {
    p.Update(0);
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(FrameNumberOf(p.CurrentFrame()), 0);
  p.SetClip(nullptr);
  done = true;
  mixer.join();
}

}  // namespace
}  // namespace brivo::test
