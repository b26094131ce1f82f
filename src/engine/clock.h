#pragma once
// The one engine clock. Time is kept in integer nanosecond ticks and sampled once per
// frame, so every routine and stopwatch in a frame sees the same instant.
#include <cstdint>

namespace brivo {

class Clock {
 public:
  static constexpr int64_t kTicksPerSecond = 1'000'000'000;

  // Virtual: frame n is at exactly n / fps seconds. Real: the monotonic system clock.
  void SetVirtual(bool is_virtual, int fps = 60);
  bool IsVirtual() const { return virtual_; }
  int Fps() const { return fps_; }

  // Starts a new frame: samples the time and the frame delta.
  void BeginFrame();
  // Virtual clock only: jump (e.g. tests that skip ahead). Never goes backwards.
  void AdvanceTo(int64_t ticks);

  int64_t Now() const { return now_; }
  double NowSeconds() const { return static_cast<double>(now_) / kTicksPerSecond; }
  double DeltaSeconds() const { return delta_; }
  int64_t Frame() const { return frame_; }

  static int64_t SecondsToTicks(double s);

  // The calendar, in whole seconds since 1970, for what happens at most once a day. A real
  // clock reads the system's; a virtual one counts from a fixed day (or the one set here)
  // by its own time, so a test steps through days exactly.
  int64_t CalendarSeconds() const;
  void SetCalendarStart(int64_t seconds) { calendar_start_ = seconds; }
  static constexpr int64_t kVirtualCalendarStart = 1'767'225'600;  // 2026-01-01 00:00 UTC

 private:
  bool virtual_ = true;
  int fps_ = 60;
  int64_t now_ = 0;
  int64_t frame_ = -1;
  double delta_ = 0;
  int64_t real_origin_ = -1;
  int64_t calendar_start_ = kVirtualCalendarStart;
};

// Whole-millisecond stopwatch on the clock Time reads.
class Stopwatch {
 public:
  void Start();
  void Stop();
  void Reset();    // stopped at zero
  void Restart();  // zero and running
  bool IsRunning() const { return running_; }
  int64_t ElapsedMilliseconds() const;
  double ElapsedSeconds() const;

 private:
  int64_t ElapsedTicks() const;
  bool running_ = false;
  int64_t started_ = 0;
  int64_t accumulated_ = 0;
};

// Frame time as game code reads it: the clock of the engine it runs in.
struct Time {
  static double time();
  static float deltaTime();
  static int64_t frameCount();
};

}  // namespace brivo
