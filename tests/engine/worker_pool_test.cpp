// The worker pool: every piece of a job runs once and is done when Run returns, job after
// job and with several callers at once; posted tasks run in order, even those left when
// the pool ends; without threads the caller does it all. And its use for sounds.
#include "engine/worker_pool.h"

#include <gtest/gtest.h>

#include "engine/assets.h"
#include "engine/log.h"
#include "support/engine_fixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace brivo {
namespace {

TEST(WorkerPool, EachPieceRunsOnceAndIsDoneWhenRunReturns) {
  WorkerPool pool(3);
  EXPECT_EQ(pool.threads(), 3u);
  // Many short jobs in a row: a worker that missed a wake-up or ran a piece twice shows here.
  for (size_t count : {0u, 1u, 2u, 7u, 64u, 500u}) {
    for (int job = 0; job < 50; job++) {
      std::vector<int> runs(count, 0);  // plain ints: each piece writes only its own slot
      pool.Run(count, [&](size_t i) { runs[i]++; });
      ASSERT_EQ(std::accumulate(runs.begin(), runs.end(), 0), static_cast<int>(count)) << count;
      for (int r : runs) ASSERT_EQ(r, 1);
    }
  }
}

// The workers help: two pieces that each wait for the other to start can only both finish
// when a worker runs one while the caller runs the other. Who runs which is not asked; the
// wait is bounded so a pool that never helps fails instead of hanging.
TEST(WorkerPool, AWorkerTakesAPieceWhileTheCallerIsBusyWithAnother) {
  WorkerPool pool(2);
  for (int job = 0; job < 20; job++) {
    std::mutex m;
    std::condition_variable arrived;
    int inside = 0;
    std::vector<std::thread::id> ran_on(2);
    bool met[2] = {false, false};
    pool.Run(2, [&](size_t i) {
      std::unique_lock<std::mutex> lock(m);
      ran_on[i] = std::this_thread::get_id();
      inside++;
      arrived.notify_all();
      met[i] = arrived.wait_for(lock, std::chrono::seconds(60), [&] { return inside == 2; });
    });
    ASSERT_TRUE(met[0] && met[1]) << "job " << job << ": the second piece never started beside the first";
    EXPECT_NE(ran_on[0], ran_on[1]);
  }
}

TEST(WorkerPool, CallersOnSeveralThreadsEachGetTheirWholeJob) {
  WorkerPool pool(2);
  std::vector<std::thread> callers;
  std::atomic<int> wrong{0};
  for (int c = 0; c < 4; c++)
    callers.emplace_back([&, c] {
      for (int job = 0; job < 40; job++) {
        std::vector<int> out(33, -1);
        pool.Run(out.size(), [&](size_t i) { out[i] = c * 1000 + static_cast<int>(i); });
        for (size_t i = 0; i < out.size(); i++)
          if (out[i] != c * 1000 + static_cast<int>(i)) wrong++;
      }
    });
  for (auto& t : callers) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(WorkerPool, WithoutThreadsTheCallerRunsEveryPieceInOrder) {
  WorkerPool pool(0);
  std::vector<size_t> order;
  const std::thread::id caller = std::this_thread::get_id();
  pool.Run(5, [&](size_t i) {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    order.push_back(i);
  });
  EXPECT_EQ(order, (std::vector<size_t>{0, 1, 2, 3, 4}));
}

TEST(WorkerPool, PostedTasksRunOnAWorkerInOrderAndThoseLeftAtTheEndStillRun) {
  std::vector<int> order;
  std::mutex m;
  std::thread::id ran_on;
  {
    WorkerPool pool(1);
    for (int i = 0; i < 20; i++)
      pool.Post([&, i] {
        std::lock_guard<std::mutex> lock(m);
        order.push_back(i);
        ran_on = std::this_thread::get_id();
      });
  }  // the pool ends with tasks still queued
  EXPECT_EQ(order.size(), 20u);
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  EXPECT_NE(ran_on, std::this_thread::get_id());
  WorkerPool none(0);
  bool ran = false;
  none.Post([&] { ran = true; });
  EXPECT_TRUE(ran) << "no threads: at once, on the caller";
}

// A narration decoded ahead: the same samples and log line as decoding on first use, each
// clip decoded once.
using AudioPrefetch = test::EngineFixture;

TEST_F(AudioPrefetch, PrefetchedClipGivesWhatFirstUseGives) {
  // Shared: the released clip's decoding may still run after the test.
  auto calls = std::make_shared<std::atomic<int>>(0);
  Decoders().audio = [calls](const std::string& bytes) -> std::shared_ptr<PcmData> {
    (*calls)++;
    if (bytes == "broken") return nullptr;
    auto pcm = std::make_shared<PcmData>();
    pcm->sample_rate = 100;
    pcm->channels = 1;
    pcm->samples.assign(bytes.size() * 10, 0.5f);
    return pcm;
  };
  auto bytes = [](const char* b) { return std::make_shared<const std::string>(b); };
  AudioClip narration("narration", bytes("twelve bytes")), broken("broken", bytes("broken")),
      released("released", bytes("gone"));
  narration.Prefetch();
  narration.Prefetch();  // once is enough
  broken.Prefetch();
  released.Prefetch();
  released.Release();
  LogCapture log;
  EXPECT_DOUBLE_EQ(narration.length(), 1.2);
  ASSERT_NE(narration.SharedPcm(), nullptr);
  EXPECT_EQ(broken.pcm(), nullptr);
  EXPECT_EQ(broken.pcm(), nullptr);
  EXPECT_EQ(released.pcm(), nullptr);
  EXPECT_EQ(log.Count("Audio clip could not be decoded: broken"), 1);
  EXPECT_EQ(log.Count("could not be decoded: narration"), 0);
  AudioClip later("later", bytes("later"));
  EXPECT_NE(later.pcm(), nullptr) << "without Prefetch: decoded on first use";
  EXPECT_LE(calls->load(), 4) << "each clip decoded at most once";
  EXPECT_GE(calls->load(), 3);
}

// Samples the platform keeps itself (the browser's decoded buffer) count for a clip's length
// as samples held here do: a voice of either ends after the same time.
TEST_F(AudioPrefetch, SamplesKeptOutsideLastAsLongAsSamplesHeldHere) {
  for (const bool outside : {false, true}) {
    SCOPED_TRACE(outside ? "kept outside" : "held here");
    Decoders().audio = [outside](const std::string&) -> std::shared_ptr<PcmData> {
      auto pcm = std::make_shared<PcmData>();
      pcm->sample_rate = 100;
      pcm->channels = 2;
      if (outside) {
        pcm->outside = 7;
        pcm->outside_frames = 150;
      } else {
        pcm->samples.assign(300, 0.5f);
      }
      return pcm;
    };
    auto clip = std::make_shared<AudioClip>("clip", std::make_shared<const std::string>("bytes"));
    EXPECT_DOUBLE_EQ(clip->length(), 1.5);
    const int voice = Mixer().Play(clip, 1, false);
    RunFor(1.4);
    EXPECT_TRUE(Mixer().IsPlaying(voice));
    RunFor(0.2);
    EXPECT_FALSE(Mixer().IsPlaying(voice));
  }
}

}  // namespace
}  // namespace brivo
