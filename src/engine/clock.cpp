/*
 * Advances engine time once per frame and serves it to stopwatches and game code. BeginFrame sets
 * the time, frame number and delta together, from the frame count when virtual or the steady clock
 * when real; the readers see those stored values until the next frame or jump. Stopwatches keep
 * finished spans as a sum and add the running span when read.
 */
#include "engine/clock.h"

#include <chrono>
#include <cmath>

#include "engine/engine_context.h"

namespace brivo {

namespace {
// Game code's one way to the time (Time, Stopwatch): it runs inside one engine's frame.
const Clock& FrameClock() { return EngineContext::Current().clock; }
}  // namespace

int64_t Clock::SecondsToTicks(double s) { return std::llround(s * kTicksPerSecond); }

// Restarts time as well as switching mode. Frame -1 makes the first BeginFrame frame 0; a rate of
// zero or less becomes 60.
void Clock::SetVirtual(bool is_virtual, int fps) {
  virtual_ = is_virtual;
  fps_ = fps > 0 ? fps : 60;
  now_ = 0;
  frame_ = -1;
  delta_ = 0;
  real_origin_ = -1;
}

void Clock::BeginFrame() {
  int64_t prev = now_;
  frame_++;
  if (virtual_) {
    // Exact frame times: n * 1e9 / fps, so waits land on predictable frames.
    int64_t t = frame_ * kTicksPerSecond / fps_;
    // After AdvanceTo, time stands still until the frames catch up. At 60 fps, a jump to 1 s
    // during frame 3 holds now_ there through frame 60, with a delta of 0.
    now_ = t > now_ ? t : now_;
  } else {
    int64_t wall = std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count();
    // The first real frame becomes time zero.
    if (real_origin_ < 0) real_origin_ = wall;
    now_ = wall - real_origin_;
  }
  delta_ = frame_ == 0 ? 0.0 : static_cast<double>(now_ - prev) / kTicksPerSecond;
  // Only the delta is capped: after a 2 s stall, deltaTime is 0.1 but the time has moved on by 2.
  if (!virtual_ && delta_ > 0.1) delta_ = 0.1;  // a stall (debugger, drag of the window) is not a time step
}

int64_t Clock::CalendarSeconds() const {
  if (!virtual_)
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  return calendar_start_ + now_ / kTicksPerSecond;
}

void Clock::AdvanceTo(int64_t ticks) {
  if (ticks > now_) now_ = ticks;
}

void Stopwatch::Start() {
  // Starting again while running must not move started_, or the time run so far would be lost.
  if (running_) return;
  running_ = true;
  started_ = FrameClock().Now();
}

void Stopwatch::Stop() {
  if (!running_) return;
  accumulated_ += FrameClock().Now() - started_;
  running_ = false;
}

void Stopwatch::Reset() {
  running_ = false;
  accumulated_ = 0;
}

void Stopwatch::Restart() {
  accumulated_ = 0;
  running_ = true;
  started_ = FrameClock().Now();
}

int64_t Stopwatch::ElapsedTicks() const {
  return accumulated_ + (running_ ? FrameClock().Now() - started_ : 0);
}

double Time::time() { return FrameClock().NowSeconds(); }
float Time::deltaTime() { return static_cast<float>(FrameClock().DeltaSeconds()); }
int64_t Time::frameCount() { return FrameClock().Frame(); }

// Part milliseconds are dropped: 1,999,999 ticks read as 1.
int64_t Stopwatch::ElapsedMilliseconds() const { return ElapsedTicks() / 1'000'000; }
double Stopwatch::ElapsedSeconds() const {
  return static_cast<double>(ElapsedTicks()) / Clock::kTicksPerSecond;
}

}  // namespace brivo
