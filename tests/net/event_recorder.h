/*
 * Collects what a client raises into two vectors under one mutex and lets a test thread block
 * until a condition on them holds. The handlers added by Attach append and notify. The waits
 * recompute their predicate from the full history at each wake-up, so something that came before
 * the wait began still counts. Nothing is cleared, so counts are totals since Attach.
 */
#pragma once
// What a TCP client's worker reported (events, received text), with bounded waits for it.
// Shared by the client's tests and its fault tests.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "net/tcp_client.h"

namespace brivo::testing {

class EventRecorder {
 public:
  using Ev = TCPClientComponent::Events;

  // The handlers capture `this` and are not removed here, so the recorder must outlive every
  // thread that can still raise something on `c`.
  void Attach(TCPClientComponent& c) {
    c.OnEvent.Add([this](Ev e, TCPClientComponent*) {
      std::lock_guard lock(mu_);
      events_.push_back(e);
      cv_.notify_all();
    });
    c.OnMessageReceived.Add([this](std::string data) {
      std::lock_guard lock(mu_);
      messages_.push_back(std::move(data));
      cv_.notify_all();
    });
  }
  // Each wait is generous: the tests never assert on how long something took.
  bool WaitEvent(Ev e, int n = 1) {
    // `n` is a total, not a number of new events: with one CONNECTED already recorded, n = 2 waits
    // for just one more.
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, kWait, [&] { return std::count(events_.begin(), events_.end(), e) >= n; });
  }
  bool WaitReceived(size_t bytes) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, kWait, [&] { return JoinedLocked().size() >= bytes; });
  }
  bool WaitReceived(const std::string& text) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, kWait, [&] { return JoinedLocked().find(text) != std::string::npos; });
  }
  std::vector<Ev> Events() const {
    std::lock_guard lock(mu_);
    return events_;
  }
  std::vector<std::string> Messages() const {
    std::lock_guard lock(mu_);
    return messages_;
  }
  int Count(Ev e) const {
    std::lock_guard lock(mu_);
    return static_cast<int>(std::count(events_.begin(), events_.end(), e));
  }
  std::string Names() const { return NamesOf(Events()); }
  static std::string NamesOf(const std::vector<Ev>& events) {
    std::string s;
    for (Ev e : events) s += std::string(s.empty() ? "" : " ") + TCPClientComponent::EventName(e);
    return s;
  }

 private:
  static constexpr std::chrono::seconds kWait{10};
  // The caller must hold mu_, which is not recursive. Joining lets the search find text split over
  // messages, such as "PI" then "NG" for "PING".
  std::string JoinedLocked() const {
    std::string s;
    for (auto& m : messages_) s += m;
    return s;
  }
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::vector<Ev> events_;
  std::vector<std::string> messages_;
};

}  // namespace brivo::testing
