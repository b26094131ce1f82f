// The player's timing rules, on generated frames: no decoder involved.
#include <gtest/gtest.h>

#include <cmath>

#include "backends/ffmpeg/synthetic_video_source.h"
#include "backends/ffmpeg/video_playback.h"

namespace brivo {
namespace {

// Returns -1 for a blank player, which no frame index can equal.
int64_t Shown(const VideoPlayback& p) {
  FrameView v = p.CurrentFrame();
  return v ? SyntheticVideoSource::IndexOfColor(v.pixels) : -1;
}

// The raw pointer is taken before the move empties s; it is good only while playback holds this
// clip.
struct Player {
  explicit Player(double length, double fps = 30) {
    auto s = std::make_unique<SyntheticVideoSource>(length, fps);
    source = s.get();
    playback.SetClip(std::move(s));
  }
  SyntheticVideoSource* source;
  VideoPlayback playback;
};

// 2.5 s at 30 fps makes 75 frames, so asking for 300 must give the last one, 74. Pixel (6, 4) is
// the far corner of the 7x5 picture.
TEST(SyntheticSource, EncodesTheFrameNumberInEveryPixel) {
  SyntheticVideoSource s(2.5, 30, 7, 5);
  EXPECT_EQ(s.Info().frame_count, 75);
  EXPECT_DOUBLE_EQ(s.Info().duration_seconds, 2.5);
  EXPECT_FALSE(s.Info().has_audio);
  EXPECT_FALSE(s.FrameFor(3, {}).frame);  // not started
  s.Start(0);
  for (int64_t n : {0, 3, 74, 300}) {
    auto f = s.FrameFor(n, {}).frame;
    ASSERT_TRUE(f);
    int64_t want = std::min<int64_t>(n, 74);
    EXPECT_EQ(SyntheticVideoSource::IndexOfColor(f->Pixel(0, 0)), want);
    EXPECT_EQ(SyntheticVideoSource::IndexOfColor(f->Pixel(6, 4)), want);
  }
  // 70000 does not fit in 16 bits, so a colour code using just two 8-bit channels would fail here.
  EXPECT_EQ(SyntheticVideoSource::IndexOfColor(SyntheticVideoSource::ColorOf(70000).data()), 70000);
}

// The first Update after Play only fixes the starting point, here engine time 100. Repeating the
// same time must not report a new picture.
TEST(VideoPlaybackTiming, ClipStartsAtTheUpdateAfterPlayAndFollowsEngineTime) {
  Player p(2.5);
  p.playback.Play();
  EXPECT_TRUE(p.playback.IsPlaying());
  auto first = p.playback.Update(100.0);
  EXPECT_TRUE(first.frame_changed);
  EXPECT_DOUBLE_EQ(p.playback.Time(), 0);
  EXPECT_EQ(Shown(p.playback), 0);
  EXPECT_FALSE(p.playback.Update(100.0).frame_changed);
  struct Step {
    double engine;
    int64_t frame;
  };
  // The frame is the elapsed time times 30, rounded down: 0.034 s gives 1.02 and frame 1, 2.49 s
  // gives 74.7 and frame 74.
  for (Step s : {Step{100.02, 0}, Step{100.034, 1}, Step{101.0, 30}, Step{102.49, 74}}) {
    p.playback.Update(s.engine);
    EXPECT_NEAR(p.playback.Time(), s.engine - 100.0, 1e-9);
    EXPECT_EQ(p.playback.FrameIndex(), s.frame);
    EXPECT_EQ(Shown(p.playback), s.frame);
  }
}

// The lengths cover 75 frames, 6 frames and a single one. The 300 updates span about 5 s, so a
// second report after the end would be counted.
TEST(VideoPlaybackTiming, EndIsReportedOnceWhenTheTimeReachesTheLength) {
  for (double length : {2.5, 0.2, 1.0 / 30}) {
    SCOPED_TRACE(length);
    Player p(length);
    p.playback.Play();
    int ends = 0;
    double end_at = -1;
    for (int k = 0; k < 300; ++k) {
      double t = k / 60.0;
      // Read before Update, because the call that reports the end also stops the player.
      bool playing_before = p.playback.IsPlaying();
      if (p.playback.Update(t).reached_end) {
        ++ends;
        end_at = t;
        EXPECT_TRUE(playing_before);
      }
    }
    EXPECT_EQ(ends, 1);
    EXPECT_GE(end_at, length - 1e-9);
    EXPECT_LT(end_at, length + 1 / 60.0);
    EXPECT_FALSE(p.playback.IsPlaying());
    EXPECT_DOUBLE_EQ(p.playback.Time(), length);
    EXPECT_EQ(Shown(p.playback), p.source->Info().frame_count - 1);
    EXPECT_FALSE(p.source->started());  // a finished player gives its frames back
  }
}

TEST(VideoPlaybackTiming, StillFrameOfTheIntro) {
  // The quiz intro holds the question clip on its second frame: once the index reaches 1 it
  // is set back to 1 and paused; playing again resumes from there.
  Player p(3.0, 25);
  p.playback.Play();
  double t = 0;
  // At 25 fps frame 1 begins at 0.04 s. The update at 0.05 s is the first to reach it, and setting
  // the index moves the time back to 0.04. Later rounds still see index 1 and repeat both calls,
  // which must change nothing.
  for (int k = 0; k < 10; ++k, t += 1 / 60.0) {
    p.playback.Update(t);
    if (p.playback.FrameIndex() >= 1) {
      p.playback.SetFrameIndex(1);
      p.playback.Pause();
    }
  }
  EXPECT_FALSE(p.playback.IsPlaying());
  EXPECT_EQ(p.playback.FrameIndex(), 1);
  EXPECT_DOUBLE_EQ(p.playback.Time(), 0.04);
  EXPECT_EQ(Shown(p.playback), 1);
  p.playback.Play();
  // This update fixes the new starting point, so the pause adds no time. Half a second later the
  // clip is at 0.04 + 0.5 = 0.54 s, and 0.54 * 25 = 13.5 gives frame 13.
  p.playback.Update(t);
  p.playback.Update(t + 0.5);
  EXPECT_NEAR(p.playback.Time(), 0.54, 1e-9);
  EXPECT_EQ(Shown(p.playback), 13);
}

TEST(VideoPlaybackTiming, StopPrepareAndSeekOnAStoppedPlayer) {
  Player p(2.0);
  p.playback.Pause();  // nothing to pause
  EXPECT_FALSE(p.playback.IsPrepared());
  EXPECT_FALSE(p.source->started());
  p.playback.Prepare();
  EXPECT_TRUE(p.source->started());
  p.playback.Update(0);
  EXPECT_EQ(Shown(p.playback), -1);  // decoded, but not shown before it plays
  EXPECT_DOUBLE_EQ(p.playback.Time(), 0);

  // Play alone shows nothing; the Update after it brings up frame 0.
  p.playback.Play();
  p.playback.Update(0);
  EXPECT_EQ(Shown(p.playback), 0);
  p.playback.Update(1.0);
  p.playback.Stop();
  EXPECT_FALSE(p.source->started());
  EXPECT_EQ(Shown(p.playback), 30);  // the picture stays until another one is due
  EXPECT_EQ(p.playback.FrameIndex(), 0);

  // Frame 45 lies at 45 / 30 = 1.5 s. Playing on from engine time 2.0 therefore reaches 1.6 s at
  // 2.1.
  p.playback.SetFrameIndex(45);  // a stopped player is paused there
  EXPECT_TRUE(p.playback.IsPrepared());
  EXPECT_FALSE(p.playback.IsPlaying());
  p.playback.Update(2.0);
  EXPECT_EQ(Shown(p.playback), 45);
  p.playback.Play();
  p.playback.Update(2.0);
  p.playback.Update(2.1);
  EXPECT_NEAR(p.playback.Time(), 1.6, 1e-9);
}

// The clip has run 0.5 s when the engine time drops from 5.5 to 1.0; that step must count as no
// progress, not as a negative one.
TEST(VideoPlaybackTiming, EngineTimeGoingBackDoesNotRewind) {
  Player p(2.0);
  p.playback.Play();
  p.playback.Update(5.0);
  p.playback.Update(5.5);
  p.playback.Update(1.0);
  EXPECT_NEAR(p.playback.Time(), 0.5, 1e-9);
}

// Every call must be harmless without a clip, including the seek, which elsewhere leaves a stopped
// player prepared.
TEST(VideoPlaybackTiming, PlayerWithoutAClipNeverPlays) {
  VideoPlayback p;
  p.Prepare();
  p.Play();
  p.SetFrameIndex(4);
  EXPECT_FALSE(p.IsPlaying());
  EXPECT_FALSE(p.Update(1.0).reached_end);
  EXPECT_FALSE(p.CurrentFrame());
  EXPECT_DOUBLE_EQ(p.Length(), 0);
  EXPECT_DOUBLE_EQ(p.Time(), 0);
  // Room for 4 stereo sample frames of two floats each.
  float buf[8];
  EXPECT_EQ(p.ReadAudio(buf, 4), 0u);

  // The clip is removed in the middle of playing, with a picture on show, so there is state to
  // clear. q.source must not be used after that.
  Player q(2.0);
  q.playback.Play();
  q.playback.Update(0);
  q.playback.Update(0.5);
  q.playback.SetClip(nullptr);  // taking the clip away stops and blanks the player
  EXPECT_FALSE(q.playback.IsPlaying());
  EXPECT_FALSE(q.playback.CurrentFrame());
  EXPECT_DOUBLE_EQ(q.playback.Time(), 0);
}

}  // namespace
}  // namespace brivo
