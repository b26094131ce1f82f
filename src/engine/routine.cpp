/*
 * Runs coroutines on the time and frame count of a clock. A wait stores its wake tick and earliest
 * frame in the coroutine's promise, and ResumeDue resumes the routines that have reached both.
 * Finished and stopped routines are only marked dead; Sweep destroys them once no routine is
 * running.
 */
#include "engine/routine.h"

#include <algorithm>

#include "engine/clock.h"
#include "engine/engine_context.h"
#include "engine/log.h"

namespace brivo {

struct RoutineScheduler::Entry {
  RoutineId id;
  // Owned by the entry since Start released it from its Routine, so whoever removes the entry must
  // destroy it.
  Routine::Handle h;
  const void* owner;
  std::string name;
  bool dead = false;
};

RoutineScheduler& Routines() {
  return EngineContext::Current().routines;
}

namespace {
// A routine is only ever resumed by its scheduler, which gave it its clock at the start.
const Clock& ClockOf(Routine::Handle h) { return *h.promise().clock; }
}  // namespace

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
  auto& c = ClockOf(h);
  h.promise().wake_tick = c.Now() + Clock::SecondsToTicks(seconds);
  // Even a wait of 0 seconds begun in frame 10 resumes in frame 11 at the earliest.
  h.promise().min_frame = c.Frame() + 1;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
  auto& c = ClockOf(h);
  // Replaces the time left by an earlier WaitSeconds, so that the frame number decides.
  h.promise().wake_tick = 0;
  h.promise().min_frame = c.Frame() + 1;
}

RoutineScheduler::RoutineScheduler(const Clock& clock) : clock_(clock) {}
RoutineScheduler::~RoutineScheduler() { Clear(); }

RoutineId RoutineScheduler::Start(Routine r, const void* owner, std::string name) {
  auto h = r.Release();
  // Ids start at 1, so 0 stands for no routine.
  if (!h) return 0;
  // Must precede the first step, whose first wait already reads the clock.
  h.promise().clock = &clock_;
  auto e = std::make_unique<Entry>(Entry{next_id_++, h, owner, std::move(name)});
  Entry* raw = e.get();
  // Copied now, because Sweep frees the entry if the routine ends in its first step.
  RoutineId id = raw->id;
  entries_.push_back(std::move(e));
  Step(*raw);  // the first step runs at once
  Sweep();
  return id;
}

void RoutineScheduler::Step(Entry& e) {
  if (e.dead) return;
  depth_++;
  e.h.resume();
  depth_--;
  // A finished coroutine stays suspended at its end, so its promise can still be read for the
  // stored exception.
  if (e.h.done()) {
    if (e.h.promise().error) {
      try {
        std::rethrow_exception(e.h.promise().error);
      } catch (const std::exception& ex) {
        Log::Error("Routine ", e.name, " failed: ", ex.what());
      } catch (...) {
        Log::Error("Routine ", e.name, " failed with an unknown error");
      }
    }
    e.dead = true;
  }
}

// A routine may stop itself: it runs on to its next wait and is not resumed after that.
void RoutineScheduler::Stop(RoutineId id) {
  for (auto& e : entries_)
    if (e->id == id) e->dead = true;
  Sweep();
}

void RoutineScheduler::StopOwnedBy(const void* owner) {
  for (auto& e : entries_)
    if (e->owner == owner) e->dead = true;
  Sweep();
}

void RoutineScheduler::Sweep() {
  // Destroying a running coroutine is undefined, and erasing would shift the list under ResumeDue.
  if (depth_ > 0) return;
  std::erase_if(entries_, [](auto& e) {
    if (e->dead) e->h.destroy();
    return e->dead;
  });
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [id](auto& e) { return e->id == id && !e->dead; });
}

size_t RoutineScheduler::Count() const {
  return std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->dead; });
}

void RoutineScheduler::ResumeDue() {
  auto& c = clock_;
  // Held for the whole pass, so that no entry is erased between two steps either.
  depth_++;
  // Routines started during this pass wait at least until the next frame, so index
  // iteration over a growing list is safe and visits each due routine once.
  for (size_t i = 0; i < entries_.size(); i++) {
    Entry& e = *entries_[i];
    if (e.dead) continue;
    auto& p = e.h.promise();
    if (c.Frame() >= p.min_frame && c.Now() >= p.wake_tick) Step(e);
  }
  depth_--;
  Sweep();
}

// Ignores depth_, unlike Sweep, so it must not be called from inside a routine.
void RoutineScheduler::Clear() {
  for (auto& e : entries_) e->h.destroy();
  entries_.clear();
}

}  // namespace brivo
