#include "backends/curl/watcher_thread.h"

#include <algorithm>

namespace brivo {
namespace {

// Small pieces are gathered into one item up to this size: fewer hand-overs.
constexpr size_t kItemBytes = size_t{1} << 20;
// The watchers are woken once this much waits in the open item (and for a restart, for room
// or for Drain): a wake for every network read cost the transfer more than the watchers gained.
constexpr size_t kWakeBytes = size_t{256} << 10;

}  // namespace

WatcherThread::WatcherThread(TransferWatcher& inner, size_t max_pending)
    : WatcherThread(std::vector<TransferWatcher*>{&inner}, max_pending) {}

WatcherThread::WatcherThread(std::vector<TransferWatcher*> inner, size_t max_pending)
    : inner_(std::move(inner)), max_pending_(max_pending), next_(inner_.size(), 0) {
  for (size_t who = 0; who < inner_.size(); ++who)
    threads_.emplace_back([this, who] { Loop(who); });
}

WatcherThread::~WatcherThread() {
  {
    std::lock_guard lock(mu_);
    stop_ = true;
  }
  more_.notify_all();
  for (auto& t : threads_) t.join();
}

WatcherThread::Item& WatcherThread::Open() {
  if (!items_.empty() && !items_.back().sealed && !items_.back().restart) return items_.back();
  items_.emplace_back();
  if (!spare_.empty()) {
    items_.back().bytes = std::move(spare_.back());
    spare_.pop_back();
  }
  return items_.back();
}

void WatcherThread::Restart() {
  std::lock_guard lock(mu_);
  if (!items_.empty()) items_.back().sealed = true;  // its bytes come before the restart
  Open().restart = true;
  more_.notify_all();
}

void WatcherThread::Add(const char* data, size_t size) {
  if (size == 0) return;
  std::unique_lock lock(mu_);
  auto room = [&] { return pending_ + size <= max_pending_ || pending_ == 0; };
  if (!room()) {
    more_.notify_all();  // what waits in the open item too
    room_.wait(lock, room);
  }
  pending_ += size;
  Item* item = &Open();
  if (!item->bytes.empty() && item->bytes.size() + size > kItemBytes) {
    item->sealed = true;
    item = &Open();
  }
  item->bytes.reserve(std::max(size, kItemBytes));
  // The open item is read by no watcher yet; items taken keep their place in the deque.
  item->bytes.insert(item->bytes.end(), data, data + size);
  if (item->bytes.size() >= kWakeBytes) more_.notify_all();
}

bool WatcherThread::AllSeen() const {
  const uint64_t end = first_ + items_.size();
  return std::all_of(next_.begin(), next_.end(), [end](uint64_t n) { return n == end; });
}

void WatcherThread::Drain() {
  std::unique_lock lock(mu_);
  more_.notify_all();
  room_.wait(lock, [&] { return AllSeen(); });
}

void WatcherThread::DropSeen() {
  const uint64_t slowest = *std::min_element(next_.begin(), next_.end());
  while (first_ < slowest) {
    Item& item = items_.front();
    pending_ -= item.bytes.size();
    item.bytes.clear();
    // Kept for the next items: as many as were ever waiting at once, freed with the thread.
    spare_.push_back(std::move(item.bytes));
    items_.pop_front();
    ++first_;
  }
}

void WatcherThread::Loop(size_t who) {
  std::unique_lock lock(mu_);
  for (;;) {
    more_.wait(lock, [&] { return stop_ || next_[who] < first_ + items_.size(); });
    if (stop_) return;
    Item& item = items_[next_[who] - first_];
    item.sealed = true;
    lock.unlock();
    if (item.restart) inner_[who]->Restart();
    else inner_[who]->Add(item.bytes.data(), item.bytes.size());
    lock.lock();
    ++next_[who];
    DropSeen();
    room_.notify_all();
  }
}

}  // namespace brivo
