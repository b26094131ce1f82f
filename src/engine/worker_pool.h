#pragma once
// A few threads that share out independent pieces of one job (decoding a scene's pictures)
// with the thread that asks. Run returns when every piece is done, so what the job makes is
// ready before the caller goes on: the result never depends on how the work was spread.
// Pieces must not throw, and must not touch the engine's services (they are not locked).
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace brivo {

class WorkerPool {
 public:
  // 0 threads: every piece runs on the caller (a build without threads).
  explicit WorkerPool(unsigned threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Calls piece(i) once for each i in [0, count), on the workers and the caller, and
  // returns when all have returned. One job at a time: a second caller waits its turn.
  void Run(size_t count, const std::function<void(size_t)>& piece);

  // Runs `task` on a worker when one is free, after the tasks posted before it; with no
  // threads, at once on the caller. Whoever waits for its result must wait for it itself.
  void Post(std::function<void()> task);

  unsigned threads() const { return static_cast<unsigned>(threads_.size()); }

 private:
  void Work();
  // Takes pieces of the current job until none is left; the lock is held on entry and exit.
  void TakePieces(std::unique_lock<std::mutex>& lock);

  std::mutex run_mutex_;  // one job at a time
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(size_t)>* piece_ = nullptr;
  size_t count_ = 0, next_ = 0, finished_ = 0;
  uint64_t job_ = 0;
  bool stop_ = false;
  std::deque<std::function<void()>> posted_;
  std::vector<std::thread> threads_;
};

// The process's pool, made on first use: one thread fewer than the machine has cores
// (at most 7), none where the build has no threads.
WorkerPool& SharedWorkers();

}  // namespace brivo
