#include "backends/curl/watcher_thread.h"

#include <algorithm>

namespace brivo {
namespace {

// Small pieces are gathered into one item up to this size: fewer hand-overs.
constexpr size_t kItemBytes = size_t{1} << 20;

}  // namespace

WatcherThread::WatcherThread(TransferWatcher& inner, size_t max_pending)
    : inner_(inner), max_pending_(max_pending), thread_([this] { Loop(); }) {}

WatcherThread::~WatcherThread() {
  {
    std::lock_guard lock(mu_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

WatcherThread::Item WatcherThread::Fresh() {
  Item item;
  if (!spare_.empty()) {
    item.bytes = std::move(spare_.back());
    spare_.pop_back();
  }
  return item;
}

void WatcherThread::Restart() {
  std::lock_guard lock(mu_);
  Item item = Fresh();
  item.restart = true;
  queue_.push_back(std::move(item));
  changed_.notify_all();
}

void WatcherThread::Add(const char* data, size_t size) {
  if (size == 0) return;
  std::unique_lock lock(mu_);
  changed_.wait(lock, [&] { return pending_ + size <= max_pending_ || pending_ == 0; });
  pending_ += size;
  if (queue_.empty() || queue_.back().restart || queue_.back().bytes.size() + size > kItemBytes) {
    queue_.push_back(Fresh());
    queue_.back().bytes.reserve(std::max(size, kItemBytes));
  }
  queue_.back().bytes.insert(queue_.back().bytes.end(), data, data + size);
  changed_.notify_all();
}

void WatcherThread::Drain() {
  std::unique_lock lock(mu_);
  changed_.wait(lock, [&] { return queue_.empty() && !busy_; });
}

void WatcherThread::Loop() {
  std::unique_lock lock(mu_);
  for (;;) {
    changed_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    if (stop_) return;
    Item item = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    if (item.restart) inner_.Restart();
    else inner_.Add(item.bytes.data(), item.bytes.size());
    lock.lock();
    busy_ = false;
    pending_ -= item.bytes.size();
    item.bytes.clear();
    // Kept for the next items: as many as were ever waiting at once, freed with the thread.
    spare_.push_back(std::move(item.bytes));
    changed_.notify_all();
  }
}

}  // namespace brivo
