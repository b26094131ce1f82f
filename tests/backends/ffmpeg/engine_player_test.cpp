// The engine's video player component on the FFmpeg backend: pictures reach the render
// target, the end is notified once, audio clips decode through the installed decoder.
#include <gtest/gtest.h>

#include "media_clips.h"
#include "engine/audio.h"
#include "engine/clock.h"
#include "backends/ffmpeg/ffmpeg_backend.h"
#include "engine/frame_loop.h"
#include "engine/scene_manager.h"
#include "engine/screen.h"
#include "engine/video_player.h"
#include "engine/widgets.h"
#include "support/engine_fixture.h"

namespace brivo {
namespace {

// A fresh engine with one player object holding an image and the clip "plain.mp4".
class EnginePlayer : public test::EngineFixture {
 protected:
  void SetUp() override {
    if (!test::ClipsAvailable()) GTEST_SKIP() << "no ffmpeg command line";
    InstallFfmpegBackends(false);
    Scene& s = engine_.scenes.SetActiveScene(std::make_unique<Scene>("T"));
    auto* o = s.AddRoot(std::make_unique<SceneObject>("Player"));
    img = o->AddComponent<Image>();
    p = o->AddComponent<VideoPlayer>();
    p->SetClip(std::make_shared<VideoClip>("plain", test::ClipBytes("plain.mp4")));
  }
  Image* img = nullptr;
  VideoPlayer* p = nullptr;
};

TEST_F(EnginePlayer, PlaysAClipIntoItsImageAndNotifiesTheEndOnce) {
  ASSERT_TRUE(p->HasClip());
  EXPECT_NEAR(p->length(), test::kClipSeconds, 0.05);
  int ends = 0;
  p->loopPointReached.Add([&](VideoPlayer*) { ends++; });
  p->Prepare();
  p->Play();
  for (int i = 0; i < 60; i++) FrameLoop::Get().Step();  // 1 s
  ASSERT_TRUE(img->sprite) << "the picture went into the object's image";
  ASSERT_NE(img->sprite->pixels(), nullptr);
  EXPECT_NEAR(p->time(), 1.0, 1.0 / 30);
  EXPECT_NEAR(static_cast<double>(p->frame()), 25, 2);
  for (int i = 0; i < 120; i++) FrameLoop::Get().Step();
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(p->isPlaying());
}

TEST_F(EnginePlayer, AudioClipsDecodeThroughTheInstalledDecoder) {
  AudioClip clip("tone", test::ClipBytes("tone.ogg"));
  EXPECT_NEAR(clip.length(), 1.5, 0.05);
  AudioClip bad("notes", test::ClipBytes("notes.txt"));
  EXPECT_EQ(bad.length(), 0);
}

TEST_F(EnginePlayer, ASeekOnAPausedPlayerShowsThatFrame) {
  p->Play();
  for (int i = 0; i < 3; i++) FrameLoop::Get().Step();
  p->SetFrame(10);
  p->Pause();
  FrameLoop::Get().Step();
  ASSERT_TRUE(img->sprite);
  const Pixels* px = img->sprite->pixels();
  ASSERT_NE(px, nullptr);
  FrameView view{px->rgba.data(), px->width, px->height, px->width * 4, -1};
  EXPECT_EQ(test::FrameNumberOf(view), 10);
}

// The quiz prepares its players seconds before their turn, hidden: a prepared player leaves its
// image alone (no wait for the decoder, no picture copied) and shows frame 0 as it plays.
TEST_F(EnginePlayer, APreparedPlayerShowsItsFirstFrameOnlyOnceItPlays) {
  p->Prepare();
  for (int i = 0; i < 30; i++) FrameLoop::Get().Step();
  EXPECT_FALSE(img->sprite);
  EXPECT_TRUE(p->isPrepared());
  EXPECT_EQ(p->frame(), 0);
  p->Play();
  FrameLoop::Get().Step();
  ASSERT_TRUE(img->sprite);
  const Pixels* px = img->sprite->pixels();
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(test::FrameNumberOf(FrameView{px->rgba.data(), px->width, px->height, px->width * 4, -1}), 0);
}

// A renderer that scales the picture on the CPU notes the size on it; the player's next
// pictures come at that size, still the frame the clock says.
TEST_F(EnginePlayer, PicturesComeAtTheSizeARendererScalesThemTo) {
  p->Play();
  for (int i = 0; i < 3; i++) FrameLoop::Get().Step();
  auto* target = dynamic_cast<RenderTexture*>(img->sprite.get());
  ASSERT_TRUE(target);
  ASSERT_EQ(target->width(), 160);
  target->cpu_scaled_width = 400;
  target->cpu_scaled_height = 300;
  for (int i = 0; i < 60; i++) FrameLoop::Get().Step();  // past the frames decoded before
  const Pixels* px = target->pixels();
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(px->width, 400);
  EXPECT_EQ(px->height, 300);
  FrameView view{px->rgba.data(), px->width, px->height, px->width * 4, -1};
  EXPECT_NEAR(static_cast<double>(test::FrameNumberOf(view)), static_cast<double>(p->frame()), 0.5);
}

// Records the bound the player sets; plays nothing.
class BoundBackend : public VideoBackend {
 public:
  explicit BoundBackend(std::pair<int, int>* bound) : bound_(bound) {}
  bool SetClip(const std::shared_ptr<VideoClip>&, std::string*) override { return true; }
  void Prepare() override {}
  void Play() override {}
  void Pause() override {}
  void Stop() override {}
  bool IsPlaying() const override { return false; }
  bool IsPrepared() const override { return false; }
  int64_t FrameIndex() const override { return 0; }
  void SetFrameIndex(int64_t) override {}
  double Time() const override { return 0; }
  double Length() const override { return 1; }
  void SetAudioMute(int, bool) override {}
  bool AudioMuted(int) const override { return false; }
  Step Update(double) override { return {}; }
  bool CurrentPicture(Pixels&) const override { return false; }
  void LimitPictureSize(int w, int h) override { *bound_ = {w, h}; }

 private:
  std::pair<int, int>* bound_;
};

// Pictures bigger than the player is drawn on screen are not worth decoding into: in a window
// smaller than the design space the bound is the drawn size in pixels, never above the design.
TEST_F(EnginePlayer, PicturesAreBoundByTheSizeThePlayerIsDrawnAtOnScreen) {
  std::pair<int, int> bound;
  VideoPlayer::SetBackendFactory([&] { return std::make_unique<BoundBackend>(&bound); });
  p->object().size = {1120, 630};
  struct Case {
    int screen_w, screen_h, w, h;
  } cases[] = {{1920, 1080, 1120, 630}, {1280, 720, 747, 420}, {960, 540, 560, 315}, {3840, 2160, 1120, 630},
               {1024, 768, 598, 336}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen_w << "x" << c.screen_h);
    Screen::SetSize(c.screen_w, c.screen_h);
    bound = {};
    p->SetClip(std::make_shared<VideoClip>("plain", test::ClipBytes("plain.mp4")));
    EXPECT_EQ(bound, std::make_pair(c.w, c.h));
  }
  Screen::SetSize(1920, 1080);
}

// A clip's sound is a voice of the mixer: it starts at the parent's voice volume and follows
// a change while the clip plays, as narration does.
TEST_F(EnginePlayer, AClipsSoundPlaysAtTheVoiceVolume) {
  std::vector<float> opened, set;
  int closed = 0;
  SetVideoAudioSink({[&](std::function<size_t(float*, size_t)>, float volume) {
                       opened.push_back(volume);
                       return 7;
                     },
                     [&](int voice) { closed += voice == 7; },
                     [&](int voice, float volume) {
                       if (voice == 7) set.push_back(volume);
                     }});
  AudioGains::Get().voice = 0.5f;
  p->SetClip(std::make_shared<VideoClip>("sound", test::ClipBytes("sound.mp4")));
  p->Play();
  for (int i = 0; i < 5; i++) FrameLoop::Get().Step();
  EXPECT_EQ(opened, std::vector<float>{0.5f});
  EXPECT_TRUE(set.empty()) << "nothing changed";
  AudioGains::Get().voice = 0.25f;
  for (int i = 0; i < 5; i++) FrameLoop::Get().Step();
  EXPECT_EQ(set, std::vector<float>{0.25f});
  p->SetClip(nullptr);
  EXPECT_EQ(closed, 1);
  SetVideoAudioSink({});
}

TEST_F(EnginePlayer, AClipThatCannotBeOpenedLeavesThePlayerWithoutOne) {
  for (const char* name : {"notes.txt", "tone.ogg"}) {
    SCOPED_TRACE(name);
    p->SetClip(std::make_shared<VideoClip>(name, test::ClipBytes(name)));
    int ends = 0;
    p->loopPointReached.Add([&](VideoPlayer*) { ends++; });
    p->Play();  // before anyone asked: the open may still run
    for (int i = 0; i < 5; i++) FrameLoop::Get().Step();
    EXPECT_FALSE(p->HasClip());
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(ends, 0);
  }
}

}  // namespace
}  // namespace brivo
