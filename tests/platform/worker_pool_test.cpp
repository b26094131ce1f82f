// The worker pool: every piece of a job runs once and is done when Run returns, job after
// job and with several callers at once; without threads the caller does it all.
#include "platform/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

namespace brivo {
namespace {

TEST(WorkerPool, EachPieceRunsOnceAndIsDoneWhenRunReturns) {
  WorkerPool pool(3);
  EXPECT_EQ(pool.threads(), 3u);
  std::atomic<int> other_threads{0};
  const std::thread::id caller = std::this_thread::get_id();
  // Many short jobs in a row: a worker that missed a wake-up or ran a piece twice shows here.
  for (size_t count : {0u, 1u, 2u, 7u, 64u, 500u}) {
    for (int job = 0; job < 50; job++) {
      std::vector<int> runs(count, 0);  // plain ints: each piece writes only its own slot
      pool.Run(count, [&](size_t i) {
        runs[i]++;
        if (std::this_thread::get_id() != caller) other_threads++;
      });
      ASSERT_EQ(std::accumulate(runs.begin(), runs.end(), 0), static_cast<int>(count)) << count;
      for (int r : runs) ASSERT_EQ(r, 1);
    }
  }
  EXPECT_GT(other_threads.load(), 0) << "the workers took part";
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

}  // namespace
}  // namespace brivo
