/*
 * Spreads the numbered pieces of a job over the caller and the workers, and runs queued tasks in
 * between. Run publishes a job and wakes the workers; they and the caller draw indexes in
 * TakePieces, and whoever finishes the last piece signals done_. The shared fields are guarded by
 * mutex_, which is released while a piece or task runs.
 */
#include "engine/worker_pool.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace brivo {

WorkerPool::WorkerPool(unsigned threads) {
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; i++) threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
  {
    // Set under the lock, so a worker between testing its condition and going to sleep cannot miss
    // the wake-up.
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void WorkerPool::TakePieces(std::unique_lock<std::mutex>& lock) {
  while (piece_ && next_ < count_) {
    const size_t i = next_++;
    const auto* piece = piece_;
    lock.unlock();
    (*piece)(i);
    lock.lock();
    if (++finished_ == count_) done_.notify_all();
  }
}

void WorkerPool::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  // A worker joins each job at most once; job_ is raised before the first job, so 0 matches none.
  uint64_t seen = 0;
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || (piece_ && job_ != seen && next_ < count_) || !posted_.empty(); });
    if (stop_ && posted_.empty()) return;  // what was posted is still done: someone may wait for it
    if (!stop_ && piece_ && job_ != seen && next_ < count_) {  // a waiting caller comes first
      seen = job_;
      TakePieces(lock);
      continue;
    }
    std::function<void()> task = std::move(posted_.front());
    posted_.pop_front();
    lock.unlock();
    task();
    lock.lock();
  }
}

void WorkerPool::Post(std::function<void()> task) {
  if (threads_.empty()) {
    task();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    posted_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkerPool::Run(size_t count, const std::function<void(size_t)>& piece) {
  if (count == 0) return;
  if (threads_.empty() || count == 1) {
    for (size_t i = 0; i < count; i++) piece(i);
    return;
  }
  std::lock_guard<std::mutex> one_job(run_mutex_);
  std::unique_lock<std::mutex> lock(mutex_);
  // Only the address is kept, so Run must not return before the last piece has finished.
  piece_ = &piece;
  count_ = count;
  next_ = finished_ = 0;
  job_++;
  wake_.notify_all();
  TakePieces(lock);
  done_.wait(lock, [&] { return finished_ == count_; });
  piece_ = nullptr;
  count_ = next_ = finished_ = 0;
}

WorkerPool& SharedWorkers() {
#ifdef __EMSCRIPTEN__
  static WorkerPool pool(0);
#else
  // The core count may be reported as 0, which gives no threads; 4 cores give 3, 16 give 7.
  static WorkerPool pool(std::min(7u, std::max(1u, std::thread::hardware_concurrency()) - 1));
#endif
  return pool;
}

}  // namespace brivo
