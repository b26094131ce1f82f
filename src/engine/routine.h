#pragma once
// Routines: C++20 coroutines that a component starts and the frame loop resumes.
//   Routine Blink() { co_await WaitSeconds(1.4); ...; co_await NextFrame(); }
// A routine's first step runs inside the call that starts it. It is owned by its
// component and destroyed with it. Never write a capturing lambda as a coroutine: its
// captures die before it resumes; use a member function with parameters instead.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace brivo {

class Clock;

class Routine {
 public:
  struct promise_type {
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    std::exception_ptr error;
    int64_t wake_tick = 0;   // resume at the first frame at or after this time
    int64_t min_frame = 0;   // and not before this frame
    const Clock* clock = nullptr;  // the clock of the scheduler that runs it
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  Handle Release() { return std::exchange(h_, {}); }

 private:
  Handle h_;
};

// Waits a number of seconds of engine time, counted from the frame the wait began in.
struct WaitSeconds {
  explicit WaitSeconds(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Waits until the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

using RoutineId = uint64_t;

// Runs routines in the order they were started, on the time of its clock.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Clock& clock);
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  const Clock& clock() const { return clock_; }

  RoutineId Start(Routine r, const void* owner, std::string name);
  void Stop(RoutineId id);
  void StopOwnedBy(const void* owner);
  bool IsRunning(RoutineId id) const;
  size_t Count() const;
  // Resumes every routine whose wait is over. Called once per frame by the frame loop.
  void ResumeDue();
  void Clear();

 private:
  struct Entry;
  void Step(Entry& e);
  const Clock& clock_;
  std::vector<std::unique_ptr<Entry>> entries_;
  RoutineId next_id_ = 1;
  void Sweep();
  int depth_ = 0;  // > 0 while a routine runs: entries are only marked, never freed
};

RoutineScheduler& Routines();

}  // namespace brivo
