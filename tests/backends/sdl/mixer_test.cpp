// The mixer driven directly (no device): mixing, looping, volume, pause, streams, and the
// silent engine-clock mode used when no audio device opens.
#include "backends/sdl/sdl_mixer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <thread>
#include <string>

#include "engine/clock.h"
#include "engine/frame_loop.h"
#include "support/engine_fixture.h"

namespace brivo::sdl {
namespace {

// Clips whose "file" names their samples: "<value>x<frames>[m][@rate]".
class MixerTest : public test::EngineFixture {
 protected:
  void SetUp() override {
    Decoders().audio = [](const std::string& bytes) -> std::shared_ptr<PcmData> {
      float value = 0;
      int frames = 0;
      if (std::sscanf(bytes.c_str(), "%fx%d", &value, &frames) != 2) return nullptr;
      auto p = std::make_shared<PcmData>();
      p->channels = bytes.find('m') != std::string::npos ? 1 : 2;
      if (size_t at = bytes.find('@'); at != std::string::npos) p->sample_rate = std::stoi(bytes.substr(at + 1));
      for (int i = 0; i < frames * p->channels; i++)
        p->samples.push_back(p->channels == 2 && i % 2 ? value * 0.5f : value);  // right at half
      return p;
    };
  }

  static std::shared_ptr<AudioClip> Clip(const std::string& desc) {
    return std::make_shared<AudioClip>(desc, std::make_shared<const std::string>(desc));
  }
  std::vector<float> Run(SdlMixer& m, size_t frames) {
    std::vector<float> out(frames * 2, -9.0f);
    m.Mix(out.data(), frames);
    return out;
  }
};

TEST_F(MixerTest, TwoClipsAddUpWithTheirVolumesAndEndByLength) {
  SdlMixer m(engine_.clock);
  int a = m.Play(Clip("0.25x100"), 1, false);
  int b = m.Play(Clip("0.5x50"), 0.5f, false);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  auto out = Run(m, 60);
  EXPECT_FLOAT_EQ(out[0], 0.5f);    // 0.25 + 0.5 * 0.5
  EXPECT_FLOAT_EQ(out[1], 0.25f);   // right channel at half
  EXPECT_FLOAT_EQ(out[49 * 2], 0.5f);
  EXPECT_FLOAT_EQ(out[50 * 2], 0.25f);  // b has ended
  EXPECT_TRUE(m.IsPlaying(a));
  EXPECT_FALSE(m.IsPlaying(b));
  out = Run(m, 60);
  EXPECT_FLOAT_EQ(out[39 * 2], 0.25f);
  EXPECT_FLOAT_EQ(out[40 * 2], 0.0f);
  EXPECT_FALSE(m.IsPlaying(a));
  m.Update();
  EXPECT_EQ(m.VoiceCount(), 0u);
}

TEST_F(MixerTest, LoopVolumeStopAndClipping) {
  SdlMixer m(engine_.clock);
  int v = m.Play(Clip("0.8x10"), 1, true);
  int loud = m.Play(Clip("0.8x1000"), 1, false);
  auto out = Run(m, 25);
  EXPECT_FLOAT_EQ(out[0], 1.0f);  // 1.6 clipped
  m.Stop(loud);
  out = Run(m, 25);
  EXPECT_FLOAT_EQ(out[24 * 2], 0.8f);  // still looping
  m.SetVolume(v, 0.5f);
  EXPECT_FLOAT_EQ(Run(m, 1)[0], 0.4f);
  EXPECT_TRUE(m.IsPlaying(v));
  m.Stop(v);
  EXPECT_FALSE(m.IsPlaying(v));
  EXPECT_FLOAT_EQ(Run(m, 1)[0], 0.0f);
  EXPECT_EQ(m.Play(nullptr, 1, false), 0);
  EXPECT_EQ(m.Play(Clip("undecodable"), 1, false), 0);
}

TEST_F(MixerTest, GlobalPauseHoldsEveryVoiceWhereItIs) {
  SdlMixer m(engine_.clock);
  int v = m.Play(Clip("0.5x100"), 1, false);
  Run(m, 90);
  m.SetPaused(true);
  EXPECT_TRUE(m.Paused());
  auto out = Run(m, 1000);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  EXPECT_TRUE(m.IsPlaying(v));
  m.SetPaused(false);
  out = Run(m, 20);
  EXPECT_FLOAT_EQ(out[9 * 2], 0.5f);  // the last ten frames come after the pause
  EXPECT_FLOAT_EQ(out[10 * 2], 0.0f);
  EXPECT_FALSE(m.IsPlaying(v));
}

TEST_F(MixerTest, MonoAndOtherRatesArePlayedAtTheirLength) {
  SdlMixer m(engine_.clock);
  int mono = m.Play(Clip("0.3x10m"), 1, false);
  auto out = Run(m, 1);
  EXPECT_FLOAT_EQ(out[0], 0.3f);
  EXPECT_FLOAT_EQ(out[1], 0.3f);  // both speakers
  m.Stop(mono);
  int slow = m.Play(Clip("0.2x100@24000"), 1, false);
  Run(m, 199);
  EXPECT_TRUE(m.IsPlaying(slow));
  Run(m, 2);
  EXPECT_FALSE(m.IsPlaying(slow));
}

TEST_F(MixerTest, ReleasedClipKeepsItsSamplesUntilTheVoiceIsRemoved) {
  SdlMixer m(engine_.clock);
  auto clip = Clip("0.5x100");
  int v = m.Play(clip, 1, false);
  clip->Release();  // a pack unloads while its sound plays
  EXPECT_FLOAT_EQ(Run(m, 1)[0], 0.5f);  // the device thread still reads valid samples
  m.Update();
  EXPECT_FALSE(m.IsPlaying(v));
  EXPECT_EQ(m.VoiceCount(), 0u);
}

TEST_F(MixerTest, StreamsArePulledAndTheirClockCountsDeliveredSound) {
  SdlMixer m(engine_.clock);
  size_t available = 1000;
  int pulls = 0;
  int s = m.PlayStream(
      [&](float* out, size_t frames) {
        pulls++;
        size_t n = std::min(frames, available);
        for (size_t i = 0; i < n * 2; i++) out[i] = 0.1f;
        available -= n;
        return n;
      },
      1);
  ASSERT_GT(s, 0);
  auto out = Run(m, 600);
  EXPECT_FLOAT_EQ(out[0], 0.1f);
  EXPECT_DOUBLE_EQ(m.StreamTime(s), 600.0 / 48000);
  out = Run(m, 600);  // underrun after 400 more: silence, and the clock stops there
  EXPECT_FLOAT_EQ(out[399 * 2], 0.1f);
  EXPECT_FLOAT_EQ(out[400 * 2], 0.0f);
  EXPECT_DOUBLE_EQ(m.StreamTime(s), 1000.0 / 48000);
  EXPECT_TRUE(m.IsPlaying(s));  // an underrun is not the end
  m.SetPaused(true);
  available = 100;
  Run(m, 50);
  EXPECT_DOUBLE_EQ(m.StreamTime(s), 1000.0 / 48000);
  m.SetPaused(false);
  m.Stop(s);
  int before = pulls;
  Run(m, 50);
  EXPECT_EQ(pulls, before);  // never pulled after Stop
  EXPECT_EQ(m.StreamTime(s), 0.0);
}

TEST_F(MixerTest, WithoutADeviceClipsEndByLengthOnTheEngineClock) {
  SdlMixer m(engine_.clock, SdlMixer::Clocking::EngineClock);
  engine_.clock.BeginFrame();  // t = 0
  int v = m.Play(Clip("0.5x24000"), 1, false);  // half a second
  auto at = [this](double s) { engine_.clock.AdvanceTo(Clock::SecondsToTicks(s)); };
  at(0.25);
  EXPECT_TRUE(m.IsPlaying(v));
  m.SetPaused(true);
  at(1.0);
  EXPECT_TRUE(m.IsPlaying(v));  // the pause holds it
  m.SetPaused(false);
  at(1.2499);
  EXPECT_TRUE(m.IsPlaying(v));
  at(1.25);
  EXPECT_FALSE(m.IsPlaying(v));
}

TEST_F(MixerTest, DeviceThreadMixesWhileTheGameStartsStopsAndReleases) {
  // The device's callback stands in as a plain thread; run under TSan in CI.
  SdlMixer m(engine_.clock);
  std::atomic<bool> done{false};
  std::thread device([&] {
    std::vector<float> buf(512 * 2);
    while (!done) {
      m.Mix(buf.data(), 512);
      // A device asks again when it has played the block; a busy loop here would starve
      // the game thread of the mixer's lock (badly so under the thread sanitizer).
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  for (int i = 0; i < 300; i++) {
    auto clip = Clip("0.1x700");
    int v = m.Play(clip, 0.5f, i % 3 == 0);
    int s = m.PlayStream([](float* out, size_t frames) {
      std::fill(out, out + frames * 2, 0.01f);
      return frames;
    });
    if (i % 2) clip->Release();
    m.IsPlaying(v);
    m.StreamTime(s);
    m.SetPaused(i % 5 == 0);
    if (i % 4 == 0) m.Stop(v);
    m.Stop(s);
    m.Update();
  }
  done = true;
  device.join();
  m.SetPaused(false);
  m.Update();
  std::vector<float> buf(64);
  for (int i = 0; i < 2000 && m.VoiceCount(); i++) {
    m.Mix(buf.data(), 32);
    m.Update();
  }
  EXPECT_EQ(m.VoiceCount(), 25u);  // the looping voices never stopped nor released
}

TEST_F(MixerTest, TheDeviceRunsOnlyWhileAVoiceIsKept) {
  // SDL's dummy output: a real device, whatever this machine has.
  const char* had = std::getenv("SDL_AUDIODRIVER");
  const std::string before = had ? had : "";
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto m = SdlMixer::Open(engine_.clock);
  if (had) {
    ::setenv("SDL_AUDIODRIVER", before.c_str(), 1);
  } else {
    ::unsetenv("SDL_AUDIODRIVER");
  }
  ASSERT_TRUE(m);
  if (m->clocking() != SdlMixer::Clocking::Device) GTEST_SKIP() << "no audio device here";
  auto status = [&] { return SDL_GetAudioDeviceStatus(m->device()); };
  EXPECT_EQ(status(), SDL_AUDIO_PAUSED) << "nothing to play yet";
  auto clip = Clip("0.1x700");
  int v = m->Play(clip, 1, true);  // looping: it never ends by itself
  EXPECT_EQ(status(), SDL_AUDIO_PLAYING);
  m->Update();
  EXPECT_EQ(status(), SDL_AUDIO_PLAYING) << "a playing voice keeps it running";
  m->SetPaused(true);
  m->Update();
  EXPECT_EQ(status(), SDL_AUDIO_PLAYING) << "a paused mix still holds its voices";
  m->SetPaused(false);
  m->Stop(v);
  m->Update();
  EXPECT_EQ(status(), SDL_AUDIO_PAUSED) << "the last voice gone";
  int s = m->PlayStream([](float* out, size_t frames) {
    std::fill(out, out + frames * 2, 0.01f);
    return frames;
  });
  EXPECT_EQ(status(), SDL_AUDIO_PLAYING) << "a video's sound starts it";
  m->Stop(s);
  m->Update();
  EXPECT_EQ(status(), SDL_AUDIO_PAUSED);
  m->Play(clip, 1, true);
  clip->Release();
  m->Update();
  EXPECT_EQ(status(), SDL_AUDIO_PAUSED) << "a released clip's voice went with it";
}

// A sound read from a stream in pieces, as a backend that decodes while playing gives it:
// the same samples as the clip's whole decoding, counting its opens and rewinds.
struct StreamCounts {
  int opened = 0, rewinds = 0, alive = 0;
};
class PieceStream : public PcmStream {
 public:
  PieceStream(std::shared_ptr<const PcmData> pcm, StreamCounts& n) : pcm_(std::move(pcm)), n_(n) { ++n_.alive; }
  ~PieceStream() override { --n_.alive; }
  size_t Read(float* out, size_t frames) override {
    const size_t total = pcm_->samples.size() / 2;
    const size_t got = std::min(frames, total - pos_);
    std::copy_n(pcm_->samples.data() + pos_ * 2, got * 2, out);
    pos_ += got;
    return got;
  }
  bool Rewind() override {
    ++n_.rewinds;
    pos_ = 0;
    return true;
  }

 private:
  std::shared_ptr<const PcmData> pcm_;
  size_t pos_ = 0;
  StreamCounts& n_;
};

// A looping sound is played from its stream, not decoded whole: it sounds the same, its end
// runs into its start within one mix, and Stop lets the stream go. A sound played once is
// still decoded whole (its voice ends by its length).
TEST_F(MixerTest, LoopingClipsPlayFromAStreamSampleForSample) {
  StreamCounts n;
  Decoders().audio_stream = [&n](const Bytes& b) -> std::unique_ptr<PcmStream> {
    ++n.opened;
    auto pcm = Decoders().audio(*b);
    if (!pcm) return nullptr;
    return std::make_unique<PieceStream>(pcm, n);
  };
  // A ramp, so a seam or a skipped sample shows.
  Decoders().audio = [](const std::string& bytes) -> std::shared_ptr<PcmData> {
    int frames = std::atoi(bytes.c_str() + 5);
    auto p = std::make_shared<PcmData>();
    for (int i = 0; i < frames * 2; i++) p->samples.push_back(static_cast<float>(i) / (frames * 4.0f));
    return p;
  };
  auto clip = Clip("ramp 300");
  const std::vector<float>& whole = clip->pcm()->samples;
  SdlMixer m(engine_.clock);
  const int v = m.Play(clip, 0.5f, true);
  ASSERT_GT(v, 0);
  EXPECT_EQ(n.opened, 1);
  size_t at = 0;
  for (size_t piece : {1u, 7u, 299u, 300u, 450u, 64u}) {
    SCOPED_TRACE(testing::Message() << "piece " << piece << " from frame " << at);
    auto out = Run(m, piece);
    for (size_t i = 0; i < piece * 2; i++) ASSERT_FLOAT_EQ(out[i], whole[(at * 2 + i) % whole.size()] * 0.5f) << i;
    at += piece;
  }
  EXPECT_EQ(n.rewinds, static_cast<int>(at / 300));
  m.Stop(v);
  EXPECT_EQ(n.alive, 0);
  EXPECT_FALSE(m.IsPlaying(v));
  EXPECT_FLOAT_EQ(Run(m, 1)[0], 0.0f);

  const int once = m.Play(clip, 1, false);
  EXPECT_EQ(n.opened, 1);
  Run(m, 301);
  m.Update();
  EXPECT_FALSE(m.IsPlaying(once));
}

TEST_F(MixerTest, VoicesBeforeALaterDeviceWaitWholeAndStartWithIt) {
  const char* had = std::getenv("SDL_AUDIODRIVER");
  const std::string before = had ? had : "";
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto m = SdlMixer::Later(engine_.clock);
  engine_.clock.BeginFrame();
  auto tap = Clip("0.1x4800");  // a tenth of a second
  int v = m->Play(tap, 1, false);
  int music = m->Play(Clip("0.1x700"), 1, true);
  engine_.clock.AdvanceTo(Clock::SecondsToTicks(5));
  m->Update();
  EXPECT_EQ(m->device(), 0u);
  EXPECT_TRUE(m->IsPlaying(v)) << "a short sound must not end unheard before the device opens";
  m->OpenDevice();
  if (had) {
    ::setenv("SDL_AUDIODRIVER", before.c_str(), 1);
  } else {
    ::unsetenv("SDL_AUDIODRIVER");
  }
  if (m->clocking() != SdlMixer::Clocking::Device) GTEST_SKIP() << "no audio device here";
  ASSERT_NE(m->device(), 0u);
  EXPECT_EQ(SDL_GetAudioDeviceStatus(m->device()), SDL_AUDIO_PLAYING) << "the waiting voices start it";
  const uint32_t device = m->device();
  m->OpenDevice();
  EXPECT_EQ(m->device(), device) << "opened once";
  EXPECT_TRUE(m->IsPlaying(music));
}

TEST(SdlMixerDevice, OpensOrFallsBackToSilence) {
  Clock clock;
  auto m = SdlMixer::Open(clock);
  ASSERT_TRUE(m);
  EXPECT_NE(m->clocking(), SdlMixer::Clocking::Manual);
}

}  // namespace
}  // namespace brivo::sdl
