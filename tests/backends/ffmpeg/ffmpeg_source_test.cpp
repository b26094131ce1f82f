#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "media_clips.h"
#include "backends/ffmpeg/ffmpeg_video_source.h"
#include "backends/ffmpeg/video_playback.h"

namespace brivo::test {
namespace {

using namespace std::chrono_literals;
constexpr auto kWait = 10s;  // a bound against hangs, never reached by a working decoder

std::unique_ptr<FfmpegVideoSource> Open(const std::string& name) {
  std::string error;
  auto s = FfmpegVideoSource::OpenMemory(ClipBytes(name), &error);
  EXPECT_TRUE(s) << name << ": " << error;
  return s;
}

class FfmpegSource : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ClipsAvailable()) GTEST_SKIP() << "ffmpeg command line missing";
  }
};

TEST_F(FfmpegSource, ReportsClipInfoFromMemoryAndFromFile) {
  int count = 0;
  const TestClip* clips = VideoClips(&count);
  for (int i = 0; i < count; ++i) {
    const TestClip& c = clips[i];
    SCOPED_TRACE(c.name);
    std::string error;
    std::unique_ptr<FfmpegVideoSource> both[] = {Open(c.name),
                                                 FfmpegVideoSource::OpenFile(ClipPath(c.name), &error)};
    for (auto& s : both) {
      ASSERT_TRUE(s) << error;
      const VideoInfo& info = s->Info();
      EXPECT_EQ(info.width, c.width);
      EXPECT_EQ(info.height, c.height);
      EXPECT_DOUBLE_EQ(info.frame_rate, kClipFps);
      EXPECT_EQ(info.frame_count, kClipFrames);
      EXPECT_DOUBLE_EQ(info.duration_seconds, kClipSeconds);
      EXPECT_EQ(info.has_audio, c.audio);
    }
  }
}

TEST_F(FfmpegSource, DeliversEveryFrameInOrderAsRgba) {
  int count = 0;
  const TestClip* clips = VideoClips(&count);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(clips[i].name);
    auto s = Open(clips[i].name);
    ASSERT_TRUE(s);
    s->SetQueueDepth(8);
    s->Start(0);
    for (int64_t n = 0; n < kClipFrames; ++n) {
      FrameLookup got = s->FrameFor(n, kWait);
      ASSERT_TRUE(got.settled);
      ASSERT_TRUE(got.frame) << "frame " << n;
      EXPECT_EQ(got.frame->index(), n);
      EXPECT_EQ(FrameNumberOf(*got.frame), n);
      EXPECT_EQ(got.frame->width(), clips[i].width);
      EXPECT_GE(got.frame->stride(), clips[i].width * 4);
      EXPECT_EQ(got.frame->Pixel(0, 0)[3], 255);
      EXPECT_TRUE(got.frame->opaque());
    }
    // Past the end the last frame stays.
    FrameLookup after = s->FrameFor(kClipFrames + 10, kWait);
    ASSERT_TRUE(after.frame);
    EXPECT_EQ(after.frame->index(), kClipFrames - 1);
    EXPECT_EQ(s->DecodeError(), "");
  }
}

TEST(FramePool, ABufferLetGoIsTakenAgainAndSparesAreBounded) {
  auto pool = FramePool::Create(1);
  auto a = pool->Make(0, 0, 64, 32);
  auto b = pool->Make(1, 0, 64, 32);
  const uint8_t* a_data = a->data();
  a.reset();
  b.reset();  // one spare kept, the other freed
  EXPECT_EQ(pool->FreeBytes(), VideoFrame::StorageFor(64, 32));
  auto c = pool->Make(2, 0.1, 64, 32);
  EXPECT_EQ(c->data(), a_data);
  EXPECT_EQ(c->index(), 2);
  EXPECT_EQ(pool->FreeBytes(), 0u);
  auto big = pool->Make(3, 0, 640, 360);  // too small a spare is not used
  EXPECT_GE(big->bytes(), VideoFrame::StorageFor(640, 360));
  c.reset();
  pool->Trim();
  EXPECT_EQ(pool->FreeBytes(), 0u);
  std::thread([f = std::move(big)]() mutable { f.reset(); }).join();  // let go on another thread
  pool.reset();
  auto orphan = FramePool::Create(1)->Make(4, 0, 8, 8);  // outlives its pool
  EXPECT_EQ(orphan->width(), 8);
}

TEST_F(FfmpegSource, SkippingAheadStillGivesTheExactFrame) {
  auto s = Open("plain.mp4");
  ASSERT_TRUE(s);
  s->Start(0);
  for (int64_t n : {0, 3, 4, 17, 30, 49}) {
    FrameLookup got = s->FrameFor(n, kWait);
    ASSERT_TRUE(got.frame);
    EXPECT_EQ(FrameNumberOf(*got.frame), n);
  }
  EXPECT_EQ(s->SeekCount(), 1);  // all decoded forward from the start
}

TEST_F(FfmpegSource, StartSeeksOnlyWhenTheFrameIsNotAhead) {
  struct Step {
    int64_t start;
    int seeks_after;
  };
  // Keyframes every 12 frames, two B-frames: seeks land between keyframes and in the
  // reordered middle of a group.
  const Step steps[] = {{0, 1}, {1, 1}, {20, 1}, {5, 2}, {37, 2}, {36, 3}, {49, 3}, {0, 4}, {13, 4}};
  auto s = Open("plain.mp4");
  ASSERT_TRUE(s);
  for (const Step& st : steps) {
    SCOPED_TRACE(st.start);
    s->Start(st.start);
    FrameLookup got = s->FrameFor(st.start, kWait);
    ASSERT_TRUE(got.frame);
    EXPECT_EQ(got.frame->index(), st.start);
    EXPECT_EQ(FrameNumberOf(*got.frame), st.start);
    EXPECT_EQ(s->SeekCount(), st.seeks_after);
  }
}

TEST_F(FfmpegSource, ReleaseFreesEverythingAndTheDepthBoundsTheQueue) {
  auto s = Open("sound.mp4");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->BufferedBytes(), 0u);  // nothing decoded before Start
  s->SetQueueDepth(2);
  s->Start(0);
  FrameLookup first = s->FrameFor(0, kWait);
  ASSERT_TRUE(first.frame);
  const std::size_t frame_bytes = first.frame->bytes();
  const std::size_t ring_bytes = 48000 * 2 * sizeof(float);
  EXPECT_LE(s->BufferedBytes(), 2 * frame_bytes + ring_bytes);
  // Asking past a full queue still gets there.
  FrameLookup later = s->FrameFor(30, kWait);
  ASSERT_TRUE(later.frame);
  EXPECT_EQ(FrameNumberOf(*later.frame), 30);
  EXPECT_LE(s->BufferedBytes(), 2 * frame_bytes + ring_bytes);
  s->Release();
  EXPECT_EQ(s->BufferedBytes(), 0u);
  EXPECT_FALSE(s->FrameFor(0, kWait).frame);
  // Usable again after a release.
  s->Start(10);
  FrameLookup again = s->FrameFor(10, kWait);
  ASSERT_TRUE(again.frame);
  EXPECT_EQ(FrameNumberOf(*again.frame), 10);
}

TEST_F(FfmpegSource, SoundStartsAtTheSeekTarget) {
  auto s = Open("sound.mp4");
  ASSERT_TRUE(s);
  s->SetQueueDepth(8);
  s->Start(25);
  for (int64_t n = 25; n < kClipFrames && s->AudioPosition() < 0; ++n) s->FrameFor(n, kWait);
  ASSERT_GE(s->AudioPosition(), 0);
  EXPECT_NEAR(s->AudioPosition(), 1.0, 1e-3);
  std::vector<float> buf(2 * 4800);
  std::size_t got = s->ReadAudio(buf.data(), 4800);
  ASSERT_GT(got, 0u);
  EXPECT_NEAR(s->AudioPosition(), 1.0 + got / 48000.0, 1e-3);
  float peak = 0;
  for (std::size_t i = 0; i < 2 * got; ++i) peak = std::max(peak, std::abs(buf[i]));
  EXPECT_GT(peak, 0.05f);
}

TEST_F(FfmpegSource, BadInputFailsToOpenWithAReason) {
  struct Case {
    const char* what;
    std::function<std::unique_ptr<FfmpegVideoSource>(std::string*)> open;
  };
  const Case cases[] = {
      {"missing file", [](std::string* e) { return FfmpegVideoSource::OpenFile(ClipPath("nope.mp4"), e); }},
      {"no bytes", [](std::string* e) { return FfmpegVideoSource::OpenMemory(nullptr, e); }},
      {"empty", [](std::string* e) { return FfmpegVideoSource::OpenMemory(std::make_shared<const std::string>(), e); }},
      {"text", [](std::string* e) { return FfmpegVideoSource::OpenMemory(ClipBytes("notes.txt"), e); }},
      {"cut off", [](std::string* e) { return FfmpegVideoSource::OpenMemory(ClipBytes("cut.mp4"), e); }},
      {"sound only", [](std::string* e) { return FfmpegVideoSource::OpenMemory(ClipBytes("tone.ogg"), e); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(c.open(&error));
    EXPECT_FALSE(error.empty());
  }
}

// A player drawn smaller than its clip gets pictures of the size it draws, never bigger than
// the clip's own; the picture is the same frame.
TEST_F(FfmpegSource, PicturesComeScaledDownToWhereTheyAreDrawn) {
  struct Case {
    int max_w, max_h, w, h;
  };
  for (Case c : {Case{80, 80, 80, 60}, Case{1120, 630, 160, 120}, Case{0, 0, 160, 120}, Case{100, 30, 40, 30}}) {
    SCOPED_TRACE(testing::Message() << c.max_w << "x" << c.max_h);
    auto s = FfmpegVideoSource::OpenMemoryInBackground(ClipBytes("plain.mp4"));
    s->LimitPictureSize(c.max_w, c.max_h);
    s->Start(17);
    FrameLookup got = s->FrameFor(17, kWait);
    ASSERT_TRUE(got.frame);
    EXPECT_EQ(got.frame->width(), c.w);
    EXPECT_EQ(got.frame->height(), c.h);
    EXPECT_EQ(FrameNumberOf(*got.frame), 17);
    EXPECT_EQ(s->Info().width, 160) << "the clip's own size is still reported";
  }
}

// Asked for the size a renderer that scales on the CPU draws at, the source delivers exactly
// that size, larger or smaller than the clip and in any aspect, the same frame; a size no
// screen has falls back to the bound.
TEST_F(FfmpegSource, PicturesComeAtTheSizeTheyAreScaledToWhenAsked) {
  struct Case {
    int exact_w, exact_h, w, h;
  };
  for (Case c : {Case{320, 240, 320, 240}, Case{100, 30, 100, 30}, Case{0, 0, 80, 60}, Case{100000, 10, 80, 60},
                 Case{-5, 40, 80, 60}}) {
    SCOPED_TRACE(testing::Message() << c.exact_w << "x" << c.exact_h);
    auto s = FfmpegVideoSource::OpenMemoryInBackground(ClipBytes("plain.mp4"));
    s->LimitPictureSize(80, 80);
    s->ScalePicturesTo(c.exact_w, c.exact_h);
    s->Start(17);
    FrameLookup got = s->FrameFor(17, kWait);
    ASSERT_TRUE(got.frame);
    EXPECT_EQ(got.frame->width(), c.w);
    EXPECT_EQ(got.frame->height(), c.h);
    EXPECT_EQ(FrameNumberOf(*got.frame), 17);
  }
}

// Pictures enlarged to where they are drawn queue no more bytes ahead than the clip's own
// would: a small clip drawn full screen holds fewer frames, never fewer than three.
TEST_F(FfmpegSource, EnlargedPicturesQueueNoMoreBytesAhead) {
  struct Case {
    int exact_w, exact_h, depth, want;
  };
  const int fit = static_cast<int>(VideoPlayback::kPlayingQueueBytes / VideoFrame::StorageFor(1280, 720));
  ASSERT_GT(fit, 3);
  ASSERT_LT(fit, 8);
  for (Case c : {Case{0, 0, 8, 8}, Case{320, 240, 8, 8}, Case{1280, 720, 8, fit},
                 Case{7680, 4320, 8, 3}, Case{7680, 4320, 1, 1}}) {
    SCOPED_TRACE(testing::Message() << c.exact_w << "x" << c.exact_h << " depth " << c.depth);
    auto s = FfmpegVideoSource::OpenMemoryInBackground(ClipBytes("plain.mp4"));
    s->SetQueueDepth(c.depth);
    s->ScalePicturesTo(c.exact_w, c.exact_h);
    EXPECT_EQ(s->QueueDepth(), c.want);
  }
}

// Opened in the background, the same inputs give a source at once that turns out unplayable:
// it ends at once with the reason, and asking for frames never hangs.
TEST_F(FfmpegSource, BadInputOpenedInTheBackgroundEndsWithAReason) {
  for (const char* name : {"", "notes.txt", "cut.mp4", "tone.ogg"}) {
    SCOPED_TRACE(name);
    auto s = FfmpegVideoSource::OpenMemoryInBackground(*name ? ClipBytes(name) : std::make_shared<const std::string>());
    ASSERT_TRUE(s);
    s->SetQueueDepth(4);
    s->Start(3);  // before the open ends, as a player prepared at once does
    EXPECT_EQ(s->Info().frame_count, 0);
    EXPECT_TRUE(s->IsOpen());
    EXPECT_TRUE(s->OpenFailed());
    EXPECT_FALSE(s->DecodeError().empty());
    FrameLookup got = s->FrameFor(3, kWait);
    EXPECT_TRUE(got.settled);
    EXPECT_FALSE(got.frame);
    s->Release();
    s->Start(0);
    EXPECT_TRUE(s->FrameFor(0, kWait).settled);
  }
}

TEST_F(FfmpegSource, CutOffClipWithItsIndexFirstEndsEarlyWithoutHanging) {
  std::string error;
  auto s = FfmpegVideoSource::OpenMemory(ClipBytes("cut_faststart.mp4"), &error);
  if (!s) {
    EXPECT_FALSE(error.empty());
    return;
  }
  s->Start(0);
  int64_t last = -1;
  for (int64_t n = 0; n < s->Info().frame_count; ++n) {
    FrameLookup got = s->FrameFor(n, kWait);
    ASSERT_TRUE(got.settled);
    if (!got.frame) continue;
    EXPECT_LE(got.frame->index(), n);
    EXPECT_GE(got.frame->index(), last);
    last = got.frame->index();
  }
  EXPECT_GT(last, 0);
  EXPECT_LT(last, kClipFrames - 1);  // the second half is gone
}

}  // namespace
}  // namespace brivo::test
