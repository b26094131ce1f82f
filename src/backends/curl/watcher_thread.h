#pragma once
// Runs TransferWatchers on threads of their own, so that the transfer does not wait while
// they work (a signature's hash is slower than a fast link). Each sees the same bytes and
// restarts in the same order; the bytes are copied once and shared by all of them.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "backends/curl/curl_transfer.h"

namespace brivo {

class WatcherThread : public TransferWatcher {
 public:
  // At most max_pending bytes wait for the slowest watcher; beyond that Add waits for it.
  explicit WatcherThread(TransferWatcher& inner, size_t max_pending = size_t{32} << 20);
  // One thread per watcher.
  explicit WatcherThread(std::vector<TransferWatcher*> inner,
                         size_t max_pending = size_t{32} << 20);
  // Whatever still waits is dropped.
  ~WatcherThread() override;
  WatcherThread(const WatcherThread&) = delete;
  WatcherThread& operator=(const WatcherThread&) = delete;

  void Restart() override;
  void Add(const char* data, size_t size) override;
  // Returns once every watcher has seen everything given so far.
  void Drain();

 private:
  struct Item {
    bool restart = false;
    bool sealed = false;  // taken by a watcher: nothing more is appended to it
    std::vector<char> bytes;
  };
  void Loop(size_t who);
  Item& Open();     // an item the next bytes may be appended to
  void DropSeen();  // frees the items every watcher is past
  bool AllSeen() const;

  std::vector<TransferWatcher*> inner_;
  const size_t max_pending_;
  std::mutex mu_;
  std::condition_variable more_;  // a new item, or stop
  std::condition_variable room_;  // an item seen by every watcher
  std::deque<Item> items_;        // items_[0] is number first_
  uint64_t first_ = 0;
  std::vector<uint64_t> next_;  // per watcher: the number of the item it works on or waits for
  std::vector<std::vector<char>> spare_;
  size_t pending_ = 0;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace brivo
