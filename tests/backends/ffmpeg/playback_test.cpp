// VideoPlayback over real decoded clips on the virtual clock: what is shown depends on the
// engine time passed to Update only.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "media_clips.h"
#include "backends/ffmpeg/ffmpeg_video_source.h"
#include "engine/log.h"

namespace brivo::test {
namespace {

constexpr double kFrameTime = 1.0 / 60;  // the engine's frame

class Playback : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ClipsAvailable()) GTEST_SKIP() << "ffmpeg command line missing";
  }
  // Checks that the picture shown is the one for the playback time.
  static void ExpectShowsItsFrame(const VideoPlayback& p) {
    EXPECT_EQ(p.FrameIndex(), std::min<int64_t>(std::floor(p.Time() * kClipFps + 1e-6), kClipFrames - 1));
    EXPECT_EQ(FrameNumberOf(p.CurrentFrame()), p.FrameIndex()) << "at " << p.Time();
  }
  // A prepared player decodes its first frame without being waited for: Updates until it
  // holds it and has let its source go.
  static void UpdateUntilStill(VideoPlayback& p, double t) {
    for (int i = 0; i < 5000 && !(p.BufferedBytes() > 0 && p.Source()->BufferedBytes() == 0); ++i) {
      p.Update(t);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
};

TEST_F(Playback, PlaysEveryClipFrameByFrameAndReportsTheEndOnce) {
  int count = 0;
  const TestClip* clips = VideoClips(&count);
  for (int c = 0; c < count; ++c) {
    SCOPED_TRACE(clips[c].name);
    auto p = PlayerFor(clips[c].name);
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->Length(), kClipSeconds);
    const int errors_before = Log::ErrorCount();
    p->Prepare();
    p->Play();
    int ends = 0;
    double end_time = -1;
    for (int k = 0; k < 200; ++k) {
      double t = 10 + k * kFrameTime;  // engine time does not start at zero
      auto r = p->Update(t);
      if (r.reached_end) {
        ++ends;
        end_time = t - 10;
      }
      if (ends == 0) {
        ASSERT_TRUE(p->IsPlaying());
        EXPECT_NEAR(p->Time(), k * kFrameTime, 1e-9);
        ExpectShowsItsFrame(*p);
      }
    }
    EXPECT_EQ(ends, 1);
    EXPECT_GE(end_time, kClipSeconds - 1e-9);
    EXPECT_LT(end_time, kClipSeconds + kFrameTime);
    EXPECT_FALSE(p->IsPlaying());
    EXPECT_DOUBLE_EQ(p->Time(), p->Length());
    EXPECT_EQ(FrameNumberOf(p->CurrentFrame()), kClipFrames - 1);
    EXPECT_EQ(Log::ErrorCount(), errors_before);  // no wait for the decoder ran out
  }
}

TEST_F(Playback, SeekSetsTimeAndFrameBothWays) {
  auto p = PlayerFor("sound.mp4");
  ASSERT_TRUE(p);
  p->Prepare();
  p->Update(0);
  for (int64_t n : {37, 5, 0, 49, 12, 13, 11}) {
    SCOPED_TRACE(n);
    p->SetFrameIndex(n);
    EXPECT_EQ(p->FrameIndex(), n);
    EXPECT_DOUBLE_EQ(p->Time(), n / 25.0);
    EXPECT_FALSE(p->Update(0).reached_end);
    ExpectShowsItsFrame(*p);
  }
  p->SetFrameIndex(1000);
  EXPECT_EQ(p->FrameIndex(), kClipFrames - 1);
  p->SetFrameIndex(-3);
  EXPECT_EQ(p->FrameIndex(), 0);
}

TEST_F(Playback, PlayingOnAfterASeekContinuesFromThere) {
  auto p = PlayerFor("plain.mp4");
  ASSERT_TRUE(p);
  p->Play();
  p->Update(0);
  p->Update(0.5);
  p->SetFrameIndex(30);  // 1.2 s
  p->Update(0.6);
  EXPECT_NEAR(p->Time(), 1.3, 1e-9);
  ExpectShowsItsFrame(*p);
  p->SetFrameIndex(2);  // back to 0.08 s
  p->Update(0.7);
  EXPECT_NEAR(p->Time(), 0.18, 1e-9);
  ExpectShowsItsFrame(*p);
}

TEST_F(Playback, PauseAndResumeDoNotDrift) {
  auto p = PlayerFor("plain.mp4");
  ASSERT_TRUE(p);
  p->Play();
  double t = 0;
  auto run = [&](double seconds) {
    for (int k = 0; k < std::lround(seconds / kFrameTime); ++k) p->Update(t += kFrameTime);
  };
  p->Update(t);
  run(0.5);
  p->Pause();
  EXPECT_FALSE(p->IsPlaying());
  double paused_at = p->Time();
  EXPECT_NEAR(paused_at, 0.5, 1e-9);
  run(1.0);
  EXPECT_DOUBLE_EQ(p->Time(), paused_at);
  ExpectShowsItsFrame(*p);
  for (int i = 0; i < 3; ++i) {  // resumes start at the Update after Play
    p->Play();
    p->Update(t);
    run(0.2);
    p->Pause();
    run(0.3);
  }
  EXPECT_NEAR(p->Time(), 1.1, 1e-9);
  ExpectShowsItsFrame(*p);
}

TEST_F(Playback, StopGoesBackToTheStartAndKeepsOnePicture) {
  auto p = PlayerFor("plain.mp4");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->BufferedBytes(), 0u);  // given a clip, nothing decoded yet
  p->Play();
  p->Update(0);
  p->Update(1.0);
  ASSERT_EQ(FrameNumberOf(p->CurrentFrame()), 25);
  p->Stop();
  EXPECT_FALSE(p->IsPlaying());
  EXPECT_FALSE(p->IsPrepared());
  EXPECT_EQ(p->FrameIndex(), 0);
  EXPECT_DOUBLE_EQ(p->Time(), 0);
  const std::size_t one_frame = 160 * 120 * 4 + 64;
  EXPECT_LE(p->BufferedBytes(), one_frame);
  p->Update(1.5);
  EXPECT_DOUBLE_EQ(p->Time(), 0);

  p->Prepare();
  EXPECT_TRUE(p->IsPrepared());
  EXPECT_FALSE(p->IsPlaying());
  UpdateUntilStill(*p, 2.0);
  EXPECT_FALSE(p->CurrentFrame()) << "a prepared player shows nothing before it plays";
  EXPECT_LE(p->BufferedBytes(), one_frame) << "it holds its first frame and nothing more";
  p->Play();
  p->Update(2.5);
  EXPECT_DOUBLE_EQ(p->Time(), 0);
  EXPECT_EQ(FrameNumberOf(p->CurrentFrame()), 0);
  p->Update(2.9);
  EXPECT_NEAR(p->Time(), 0.4, 1e-9);
  ExpectShowsItsFrame(*p);
}

// Eight prepared players stand still at once in the quiz: each keeps its picture and lets its
// decoder go, and moves on exactly as if it had kept it.
TEST_F(Playback, AStillPlayerKeepsOnlyItsPictureAndPlaysOnFromIt) {
  auto p = PlayerFor("sound.mp4");
  ASSERT_TRUE(p);
  const auto* source = dynamic_cast<const FfmpegVideoSource*>(p->Source());
  ASSERT_TRUE(source);
  p->Prepare();
  UpdateUntilStill(*p, 0);
  EXPECT_EQ(source->BufferedBytes(), 0u) << "prepared: no queue, no sound, no decoder state";
  EXPECT_GT(p->BufferedBytes(), 0u) << "but its first picture";
  p->Play();
  for (double t = 0; t < 0.5; t += kFrameTime) {
    p->Update(1 + t);
    ExpectShowsItsFrame(*p);
  }
  p->Pause();
  p->Update(2);
  const int64_t paused_at = p->FrameIndex();
  EXPECT_EQ(FrameNumberOf(p->CurrentFrame()), paused_at);
  EXPECT_EQ(source->BufferedBytes(), 0u) << "paused: the same";
  // The quiz's intro still sets the frame it already shows, every frame.
  const int seeks = source->SeekCount();
  for (int i = 0; i < 5; i++) {
    p->SetFrameIndex(paused_at);
    p->Update(2 + i * kFrameTime);
  }
  EXPECT_EQ(source->SeekCount(), seeks) << "setting the frame on show restarts nothing";
  p->Play();
  for (double t = 0; t < 0.5; t += kFrameTime) {
    p->Update(3 + t);
    ExpectShowsItsFrame(*p);
  }
  p->Pause();
  p->Update(4);
  p->SetFrameIndex(7);
  p->Update(4 + kFrameTime);
  EXPECT_EQ(FrameNumberOf(p->CurrentFrame()), 7);
}

TEST_F(Playback, FinishedClipPlaysAgainFromTheStart) {
  auto p = PlayerFor("plain.mp4");
  ASSERT_TRUE(p);
  p->Play();
  p->Update(0);
  EXPECT_TRUE(p->Update(2.5).reached_end);
  EXPECT_FALSE(p->Update(3.0).reached_end);
  EXPECT_EQ(FrameNumberOf(p->CurrentFrame()), kClipFrames - 1);
  EXPECT_LE(p->BufferedBytes(), 160u * 120 * 4 + 64);  // only the last picture is kept
  p->Play();
  p->Update(4.0);
  EXPECT_DOUBLE_EQ(p->Time(), 0);
  EXPECT_EQ(FrameNumberOf(p->CurrentFrame()), 0);
  EXPECT_TRUE(p->Update(6.0).reached_end);
}

TEST_F(Playback, MuteSilencesTrackZeroAndClipsWithoutSoundGiveNone) {
  auto p = PlayerFor("sound.mp4");
  ASSERT_TRUE(p);
  std::vector<float> buf(2 * 1024);
  EXPECT_EQ(p->ReadAudio(buf.data(), 1024), 0u);  // not playing
  p->Play();
  auto peak_of_next = [&] {
    // Drive the decoder until sound is queued; bounded by the clip.
    std::size_t got = 0;
    for (int64_t n = p->FrameIndex(); got == 0 && n < kClipFrames; ++n) {
      p->SetFrameIndex(n);
      p->Update(0);
      got = p->ReadAudio(buf.data(), 1024);
    }
    float peak = 0;
    for (std::size_t i = 0; i < 2 * got; ++i) peak = std::max(peak, std::abs(buf[i]));
    return got > 0 ? peak : -1.0f;
  };
  p->Update(0);
  EXPECT_FALSE(p->AudioMuted(0));
  EXPECT_GT(peak_of_next(), 0.05f);
  p->SetAudioMute(0, true);
  EXPECT_TRUE(p->AudioMuted(0));
  EXPECT_EQ(peak_of_next(), 0.0f);
  p->SetAudioMute(0, false);
  EXPECT_GT(peak_of_next(), 0.05f);
  p->SetAudioMute(1, true);  // there is no track 1
  EXPECT_FALSE(p->AudioMuted(1));

  auto silent = PlayerFor("plain.mp4");
  ASSERT_TRUE(silent);
  silent->Play();
  silent->Update(0);
  silent->Update(0.5);
  EXPECT_EQ(silent->ReadAudio(buf.data(), 1024), 0u);
  EXPECT_LT(silent->AudioTime(), 0);
}

TEST_F(Playback, TwoPlayersOverlapAtTheHandOver) {
  // The quiz starts the next clip 0.3 s before the current one ends; both play meanwhile.
  auto a = PlayerFor("sound.mp4");
  auto b = PlayerFor("odd.mp4");
  ASSERT_TRUE(a && b);
  a->Prepare();
  b->Prepare();
  a->Play();
  double t = 0;
  a->Update(t);
  b->Update(t);
  while (a->Time() < a->Length() - 0.3) {
    t += kFrameTime;
    a->Update(t);
    b->Update(t);
  }
  b->Play();
  bool a_ended = false;
  const double handover = t;
  while (t < handover + 0.3 + 1e-9) {
    t += kFrameTime;
    a_ended |= a->Update(t).reached_end;
    b->Update(t);
    if (!a_ended) ExpectShowsItsFrame(*a);
    ExpectShowsItsFrame(*b);
    EXPECT_TRUE(b->IsPlaying());
  }
  EXPECT_TRUE(a_ended);
  EXPECT_NEAR(b->Time(), t - handover - kFrameTime, 1e-9);
}

TEST_F(Playback, FollowsTheAudioClockWhenOneIsSet) {
  auto p = PlayerFor("sound.mp4");
  ASSERT_TRUE(p);
  double heard = -1;
  p->SetAudioClock([&] { return heard; });
  p->Play();
  p->Update(0);
  p->Update(0.1);
  EXPECT_NEAR(p->Time(), 0.1, 1e-9);  // nothing heard yet: engine time
  heard = 1.0;
  p->Update(0.2);
  EXPECT_DOUBLE_EQ(p->Time(), 1.0);
  ExpectShowsItsFrame(*p);
  heard = 2.5;
  EXPECT_TRUE(p->Update(0.3).reached_end);

  auto silent = PlayerFor("plain.mp4");  // no sound: the clock does not apply
  ASSERT_TRUE(silent);
  silent->SetAudioClock([] { return 1.5; });
  silent->Play();
  silent->Update(0);
  silent->Update(0.25);
  EXPECT_NEAR(silent->Time(), 0.25, 1e-9);
}

TEST_F(Playback, CutOffClipStillReachesItsEnd) {
  std::string error;
  auto source = FfmpegVideoSource::OpenMemory(ClipBytes("cut_faststart.mp4"), &error);
  if (!source) GTEST_SKIP() << "the cut clip does not open: " << error;
  VideoPlayback p;
  p.SetClip(std::move(source));
  p.Play();
  int ends = 0;
  for (int k = 0; k <= 150; ++k) ends += p.Update(k * kFrameTime).reached_end;
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(p.CurrentFrame());
}

TEST_F(Playback, RealTimeModeShowsWhatIsReadyWithoutWaiting) {
  auto p = PlayerFor("plain.mp4");
  ASSERT_TRUE(p);
  p->SetRealTime(true);
  p->Prepare();
  p->Play();
  // Poll the way a frame loop would; bounded so a broken decoder fails instead of hanging.
  for (int i = 0; i < 5000 && !p->CurrentFrame(); ++i) {
    p->Update(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(p->CurrentFrame());
  EXPECT_EQ(FrameNumberOf(p->CurrentFrame()), 0);
  p->Update(1.0);
  EXPECT_LE(FrameNumberOf(p->CurrentFrame()), p->FrameIndex());
}

}  // namespace
}  // namespace brivo::test
