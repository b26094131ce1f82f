#pragma once
// Runs a TransferWatcher on a thread of its own, so that the transfer does not wait while
// the watcher works (a signature's hash is slower than a fast link). It sees the same bytes
// and restarts in the same order.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "backends/curl/curl_transfer.h"

namespace brivo {

class WatcherThread : public TransferWatcher {
 public:
  // At most max_pending bytes wait for the watcher; beyond that Add waits for it.
  explicit WatcherThread(TransferWatcher& inner, size_t max_pending = size_t{32} << 20);
  // Whatever still waits is dropped.
  ~WatcherThread() override;
  WatcherThread(const WatcherThread&) = delete;
  WatcherThread& operator=(const WatcherThread&) = delete;

  void Restart() override;
  void Add(const char* data, size_t size) override;
  // Returns once the watcher has seen everything given so far.
  void Drain();

 private:
  struct Item {
    bool restart = false;
    std::vector<char> bytes;
  };
  void Loop();
  Item Fresh();  // an empty item, reusing a spent buffer when there is one

  TransferWatcher& inner_;
  const size_t max_pending_;
  std::mutex mu_;
  std::condition_variable changed_;
  std::deque<Item> queue_;
  std::vector<std::vector<char>> spare_;
  size_t pending_ = 0;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace brivo
