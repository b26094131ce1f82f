// The browser's video player over a scripted media element: the element is the clock of a
// playing clip, the player keeps the desktop player's rules, and a failing element never
// leaves a game waiting for an end that does not come.
#include <gtest/gtest.h>

#include "media_clips.h"
#include "engine/audio.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/scene_manager.h"
#include "engine/video_player.h"
#include "backends/browser/element_playback.h"
#include "engine/widgets.h"
#include "support/engine_fixture.h"

namespace brivo {
namespace {

// What the test makes the element do, and what the player asked of it.
struct Script {
  web::MediaElement::State state;
  bool playing = false;
  bool muted = false;
  float volume = -1;  // never set
  std::vector<double> seeks;
  int copies = 0;
  // The element hands its picture as a source that writes itself (WebCodecs and WebGL).
  std::shared_ptr<const PictureSource> direct;
};

class NoPicture : public PictureSource {
 public:
  bool WriteBoundTexture() const override { return false; }
  bool CopyRgba(int, int, unsigned char*) const override { return false; }
};

class ScriptedElement : public web::MediaElement {
 public:
  explicit ScriptedElement(std::shared_ptr<Script> s) : s_(std::move(s)) {}
  void Play() override { s_->playing = true; }
  void Pause() override { s_->playing = false; }
  void Seek(double t) override {
    s_->seeks.push_back(t);
    s_->state.time = t;
    s_->state.ended = false;
  }
  void SetMuted(bool m) override { s_->muted = m; }
  void SetVolume(float v) override { s_->volume = v; }
  State Poll() override { return s_->state; }
  bool CopyPicture(int w, int h, Pixels::Order* order, unsigned char* rgba) override {
    s_->copies++;
    *order = Pixels::Order::BGRA;
    std::fill(rgba, rgba + static_cast<size_t>(w) * h * 4, static_cast<unsigned char>(s_->state.presented));
    return true;
  }
  std::shared_ptr<const PictureSource> DirectPicture() override { return s_->direct; }

 private:
  std::shared_ptr<Script> s_;
};

class ElementPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::ClipsAvailable()) GTEST_SKIP() << "no ffmpeg command line";
    backend = web::MakeElementVideoBackend(
        [this](const Bytes&, const web::Mp4Info&) { return std::make_unique<ScriptedElement>(s); },
        [this] { return all_muted; }, [this] { return voice_volume; });
    std::string error;
    ASSERT_TRUE(backend->SetClip(std::make_shared<VideoClip>("plain", test::ClipBytes("plain.mp4")), &error)) << error;
  }
  // The element moves to `t` and shows a new picture; the player updates at engine time `now`.
  VideoBackend::Step At(double t, double now) {
    s->state.time = t;
    s->state.presented++;
    return backend->Update(now);
  }
  std::shared_ptr<Script> s = std::make_shared<Script>();
  bool all_muted = false;
  float voice_volume = 1;
  std::unique_ptr<VideoBackend> backend;
};

TEST_F(ElementPlayer, FollowsTheElementsClockAndEndsOnce) {
  EXPECT_NEAR(backend->Length(), test::kClipSeconds, 1e-9);
  backend->Play();
  EXPECT_TRUE(s->playing);
  // The engine clock does not matter; the element's does.
  At(0.5, 100);
  EXPECT_NEAR(backend->Time(), 0.5, 1e-9);
  EXPECT_EQ(backend->FrameIndex(), 12);
  At(1.0 - 1e-9, 100.1);
  EXPECT_EQ(backend->FrameIndex(), 25) << "frame times from the clip's rate, as on the desktop";
  EXPECT_FALSE(At(1.99, 101).reached_end);
  s->state.ended = true;
  auto end = At(2.01, 102);
  EXPECT_TRUE(end.reached_end);
  EXPECT_EQ(backend->Time(), backend->Length());
  EXPECT_EQ(backend->FrameIndex(), test::kClipFrames - 1);
  EXPECT_FALSE(backend->IsPlaying());
  EXPECT_FALSE(s->playing);
  EXPECT_FALSE(At(2.01, 103).reached_end) << "one end per run";
  // Played again: from the start.
  backend->Play();
  EXPECT_EQ(s->seeks.back(), 0);
  At(0.2, 104);
  EXPECT_EQ(backend->FrameIndex(), 5);
}

TEST_F(ElementPlayer, PauseHoldsResumesAndStopAndPrepareGoBackToTheStart) {
  backend->Prepare();
  EXPECT_TRUE(backend->IsPrepared());
  EXPECT_FALSE(s->playing) << "prepared, not playing";
  backend->Play();
  At(0.8, 1);
  backend->Pause();
  EXPECT_FALSE(s->playing);
  At(0.8, 5);
  EXPECT_NEAR(backend->Time(), 0.8, 1e-9);
  EXPECT_TRUE(backend->IsPrepared());
  backend->Play();
  EXPECT_TRUE(s->playing);
  EXPECT_EQ(s->seeks.size(), 1u) << "a resume goes on where it stood";
  At(1.2, 6);
  EXPECT_NEAR(backend->Time(), 1.2, 1e-9);
  backend->Stop();
  EXPECT_FALSE(s->playing);
  EXPECT_FALSE(backend->IsPrepared());
  EXPECT_EQ(backend->Time(), 0);
  EXPECT_EQ(s->seeks.back(), 0);
  backend->Prepare();
  EXPECT_TRUE(backend->IsPrepared());
  EXPECT_EQ(backend->FrameIndex(), 0);
}

TEST_F(ElementPlayer, ASeekShowsThatFrameAndAStoppedPlayerIsPausedThere) {
  backend->SetFrameIndex(1);
  EXPECT_TRUE(backend->IsPrepared());
  EXPECT_FALSE(backend->IsPlaying());
  EXPECT_EQ(backend->FrameIndex(), 1);
  EXPECT_NEAR(backend->Time(), 1.0 / test::kClipFps, 1e-9);
  // Inside frame 1, not on its edge where a decoder may show frame 0.
  EXPECT_GT(s->seeks.back(), 1.0 / test::kClipFps);
  EXPECT_LT(s->seeks.back(), 2.0 / test::kClipFps);
  // The quiz holds its question on frame 1 by asking for it every update.
  const size_t seeks = s->seeks.size();
  for (int i = 0; i < 5; i++) backend->SetFrameIndex(1);
  EXPECT_EQ(s->seeks.size(), seeks) << "a still player is not sent to its frame again";
  backend->SetFrameIndex(1000);
  EXPECT_EQ(backend->FrameIndex(), test::kClipFrames - 1);
}

TEST_F(ElementPlayer, CopiesAPictureOnlyWhenTheElementShowsANewOne) {
  Pixels p;
  backend->Update(0);
  EXPECT_FALSE(backend->CurrentPicture(p)) << "nothing shown yet";
  EXPECT_TRUE(At(0, 0.1).frame_changed);
  ASSERT_TRUE(backend->CurrentPicture(p));
  EXPECT_EQ(p.width, 160);
  EXPECT_EQ(p.height, 120);
  EXPECT_EQ(p.rgba.size(), 160u * 120 * 4);
  EXPECT_TRUE(p.opaque);
  EXPECT_EQ(p.order, Pixels::Order::BGRA) << "in the order the element gave";
  EXPECT_FALSE(backend->Update(0.2).frame_changed);
  EXPECT_FALSE(backend->CurrentPicture(p)) << "the target holds that picture already";
  EXPECT_EQ(s->copies, 1);
}

// An element that writes its own picture into the texture is handed on, not copied; when it
// no longer can (a browser refusing the upload), the picture is copied again and loses the
// source, so no renderer reads the old one.
TEST_F(ElementPlayer, APictureThatWritesItselfIsHandedOnUncopiedUntilItCannot) {
  Pixels p;
  s->direct = std::make_shared<NoPicture>();
  At(0, 0.1);
  ASSERT_TRUE(backend->CurrentPicture(p));
  EXPECT_EQ(p.source, s->direct);
  EXPECT_TRUE(p.rgba.empty());
  EXPECT_EQ(p.width, 160);
  EXPECT_EQ(p.height, 120);
  EXPECT_TRUE(p.opaque);
  EXPECT_FALSE(backend->CurrentPicture(p)) << "the same picture again";
  At(0.04, 0.2);
  ASSERT_TRUE(backend->CurrentPicture(p));
  EXPECT_EQ(s->copies, 0);
  s->direct = nullptr;
  At(0.08, 0.3);
  ASSERT_TRUE(backend->CurrentPicture(p));
  EXPECT_EQ(p.source, nullptr);
  EXPECT_EQ(p.rgba.size(), 160u * 120 * 4);
  EXPECT_EQ(s->copies, 1);
  s->direct = std::make_shared<NoPicture>();
  At(0.12, 0.4);
  ASSERT_TRUE(backend->CurrentPicture(p));
  EXPECT_EQ(p.source, s->direct);
  EXPECT_TRUE(p.rgba.empty()) << "no stale copy beside the source";
}

TEST_F(ElementPlayer, TheSoundFollowsThePlayersMuteAndTheGlobalPause) {
  backend->Update(0);
  EXPECT_FALSE(s->muted);
  all_muted = true;
  backend->Update(0.1);
  EXPECT_TRUE(s->muted);
  all_muted = false;
  backend->SetAudioMute(0, true);
  backend->Update(0.2);
  EXPECT_TRUE(s->muted);
  EXPECT_TRUE(backend->AudioMuted(0));
  backend->SetAudioMute(0, false);
  backend->Update(0.3);
  EXPECT_FALSE(s->muted);
}

// A clip's sound is a voice: the parent's voice volume reaches the element, also mid-clip.
TEST_F(ElementPlayer, TheSoundPlaysAtTheVoiceVolume) {
  voice_volume = 0.5f;
  backend->Play();
  At(0.1, 0);
  EXPECT_FLOAT_EQ(s->volume, 0.5f);
  voice_volume = 0.25f;
  At(0.2, 0.1);
  EXPECT_FLOAT_EQ(s->volume, 0.25f) << "a change while the clip plays";
  voice_volume = 7;
  At(0.3, 0.2);
  EXPECT_FLOAT_EQ(s->volume, 1) << "the element takes 0 to 1 only";
}

// Failures: an element error, and an element that stands still while it should play.
TEST_F(ElementPlayer, AFailingElementIsLoggedAndTheClipRunsItsLengthOnTheEngineClock) {
  struct Case {
    const char* name;
    int error;
    const char* label;
  };
  for (const Case& c : {Case{"decode error", 3, "Video clip could not be opened: plain (the browser could not decode it)"},
                        Case{"stall", 0, "Video decoder gave no frame 1 within 5000 ms: plain"}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    LogCapture log;
    backend->Play();
    s->state.error = c.error;
    double now = 10;
    int ends = 0;
    for (int i = 0; i < 60 * 10 && !ends; i++, now += 1.0 / 60)
      if (backend->Update(now).reached_end) ends++;
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(log.Count(c.label), 1) << ::testing::PrintToString(log.Lines());
    // A stall gives up after 5 s, then the clip's 2 s run on the engine clock.
    EXPECT_NEAR(now - 10, c.error ? 2.0 : 7.0, 0.1);
    EXPECT_FALSE(s->playing) << "a stalled element does not start late";
    Pixels p;
    EXPECT_FALSE(backend->CurrentPicture(p));
  }
}

TEST_F(ElementPlayer, APageThatSleptIsNoStall) {
  LogCapture log;
  backend->Play();
  At(0.5, 1);
  // A hidden tab: no updates for a minute, the element waited; then it goes on.
  backend->Update(61);
  for (double now = 61; now < 64; now += 1.0 / 60) backend->Update(now);
  At(0.6, 64);
  EXPECT_NEAR(backend->Time(), 0.6, 1e-9);
  EXPECT_FALSE(log.Contains("Video decoder gave no frame"));
}

TEST(ElementPlayerClip, AClipThatIsNoMp4VideoIsRefusedAtOnce) {
  if (!test::ClipsAvailable()) GTEST_SKIP() << "no ffmpeg command line";
  int made = 0;
  auto backend = web::MakeElementVideoBackend(
      [&](const Bytes&, const web::Mp4Info&) {
        made++;
        return std::unique_ptr<web::MediaElement>();
      },
      nullptr);
  std::string error;
  EXPECT_FALSE(backend->SetClip(std::make_shared<VideoClip>("notes", test::ClipBytes("notes.txt")), &error));
  EXPECT_EQ(error, "not an MP4 file");
  EXPECT_EQ(made, 0);
}

// Through the engine's component: pictures reach the object's image, the end is raised.
class ElementPlayerInEngine : public test::EngineFixture {};

TEST_F(ElementPlayerInEngine, PicturesReachTheImageAndTheEndIsRaisedOnce) {
  if (!test::ClipsAvailable()) GTEST_SKIP() << "no ffmpeg command line";
  auto s = std::make_shared<Script>();
  VideoPlayer::SetBackendFactory([s] {
    return web::MakeElementVideoBackend(
        [s](const Bytes&, const web::Mp4Info&) { return std::make_unique<ScriptedElement>(s); }, nullptr);
  });
  Scene& scene = engine_.scenes.SetActiveScene(std::make_unique<Scene>("T"));
  auto* o = scene.AddRoot(std::make_unique<SceneObject>("Player"));
  auto* img = o->AddComponent<Image>();
  auto* p = o->AddComponent<VideoPlayer>();
  p->SetClip(std::make_shared<VideoClip>("plain", test::ClipBytes("plain.mp4")));
  ASSERT_TRUE(p->HasClip());
  int ends = 0;
  p->loopPointReached.Add([&](VideoPlayer*) { ends++; });
  p->Play();
  // The element plays in step with the engine's 60 fps clock, a picture every 40 ms.
  for (int i = 1; i <= 150; i++) {
    double t = i / 60.0;
    s->state.time = std::min(t, 2.0);
    s->state.ended = t >= 2.0;
    s->state.presented = static_cast<int64_t>(std::min(t, 2.0) * 25) + 1;
    FrameLoop::Get().Step();
  }
  EXPECT_EQ(ends, 1);
  ASSERT_TRUE(img->sprite);
  ASSERT_NE(img->sprite->pixels(), nullptr);
  EXPECT_EQ(img->sprite->pixels()->rgba[0], 51) << "the last picture shown";
  EXPECT_LE(s->copies, 51) << "one copy per picture";
}

// A picture that writes itself still moves the image's version on with each new one (what
// tells the renderer and the skipped frames that it changed), and only then.
TEST_F(ElementPlayerInEngine, EachPictureThatWritesItselfIsANewVersionOfTheImage) {
  if (!test::ClipsAvailable()) GTEST_SKIP() << "no ffmpeg command line";
  auto s = std::make_shared<Script>();
  s->direct = std::make_shared<NoPicture>();
  VideoPlayer::SetBackendFactory([s] {
    return web::MakeElementVideoBackend(
        [s](const Bytes&, const web::Mp4Info&) { return std::make_unique<ScriptedElement>(s); }, nullptr);
  });
  Scene& scene = engine_.scenes.SetActiveScene(std::make_unique<Scene>("T"));
  auto* o = scene.AddRoot(std::make_unique<SceneObject>("Player"));
  auto* img = o->AddComponent<Image>();
  auto* p = o->AddComponent<VideoPlayer>();
  p->SetClip(std::make_shared<VideoClip>("plain", test::ClipBytes("plain.mp4")));
  ASSERT_TRUE(p->HasClip());
  p->Play();
  int versions = 0, pictures = 0;
  uint64_t last = 0;
  for (int i = 1; i <= 60; i++) {
    s->state.time = i / 60.0;
    const int64_t shown = i / 3 + 1;  // a new picture every third frame
    if (shown != s->state.presented) pictures++;
    s->state.presented = shown;
    FrameLoop::Get().Step();
    ASSERT_TRUE(img->sprite);
    if (img->sprite->version() != last) versions++;
    last = img->sprite->version();
  }
  EXPECT_EQ(versions, pictures);
  ASSERT_NE(img->sprite->pixels(), nullptr);
  EXPECT_EQ(img->sprite->pixels()->source, s->direct);
  EXPECT_EQ(s->copies, 0);
}

}  // namespace
}  // namespace brivo
