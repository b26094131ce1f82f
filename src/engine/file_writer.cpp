/*
 * Saves files on a background thread, one at a time in the order asked. Save queues a job and
 * returns, Run writes it, and failures wait until ReportFailures hands them to their handlers on
 * the calling thread. One mutex guards the queue, the failures and the counters; Run lets go of it
 * while it writes, so Save need not wait for the disk.
 */
#include "engine/file_writer.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/engine_service.h"
#include "engine/files.h"

namespace brivo {
namespace {

std::shared_ptr<FileWriter>& Slot() { return CurrentFileWriter(); }

// One thread takes the saves in order; a save is never merged with a later one, so what
// the disk holds always goes through the same states as on a synchronous run.
class BackgroundFileWriter final : public FileWriter {
 public:
  BackgroundFileWriter() : thread_([this] { Run(); }) {}
  ~BackgroundFileWriter() override {
    {
      std::lock_guard lock(m_);
      quit_ = true;
    }
    wake_.notify_all();
    // Run returns only once the queue is empty, so saves still queued are written before the join
    // ends.
    thread_.join();
  }

  void Save(std::string path, std::string data, Failed on_failure) override {
    {
      std::lock_guard lock(m_);
      queue_.push_back({std::move(path), std::move(data), std::move(on_failure)});
      ++asked_;
    }
    wake_.notify_all();
  }

  void ReportFailures() override {
    std::vector<std::pair<Failed, std::string>> failed;
    {
      std::lock_guard lock(m_);
      // Swapped out so that handlers run without the lock and may call Save themselves.
      failed.swap(failed_);
    }
    for (auto& [handler, why] : failed)
      if (handler) handler(why);
  }

  void Flush() override {
    std::unique_lock lock(m_);
    // Waits just for the saves asked so far: with 5 asked and 3 done it waits for the fifth, even
    // if a sixth comes in meanwhile.
    const uint64_t target = asked_;
    done_cv_.wait(lock, [&] { return done_ >= target; });
  }

 private:
  struct Job {
    std::string path, data;
    Failed on_failure;
  };

  void Run() {
    std::unique_lock lock(m_);
    for (;;) {
      wake_.wait(lock, [&] { return quit_ || !queue_.empty(); });
      if (queue_.empty()) return;  // quitting with nothing left
      Job job = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      std::string why;
      try {
        files::WriteAtomic(job.path, job.data);
      } catch (const std::exception& e) {
        why = e.what();
      }
      lock.lock();
      if (!why.empty()) failed_.emplace_back(std::move(job.on_failure), std::move(why));
      // A failed save counts as done too, or Flush would wait for it forever.
      ++done_;
      done_cv_.notify_all();
    }
  }

  std::mutex m_;
  std::condition_variable wake_, done_cv_;
  std::deque<Job> queue_;
  std::vector<std::pair<Failed, std::string>> failed_;
  uint64_t asked_ = 0, done_ = 0;
  bool quit_ = false;
  std::thread thread_;  // last: starts once the fields above exist
};

}  // namespace

void SetFileWriter(std::shared_ptr<FileWriter> writer) { Slot() = std::move(writer); }
FileWriter* InstalledFileWriter() { return Slot().get(); }

std::unique_ptr<FileWriter> MakeBackgroundFileWriter() { return std::make_unique<BackgroundFileWriter>(); }

}  // namespace brivo
