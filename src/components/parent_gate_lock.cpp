/*
 * Keeps the try count and the lock deadline in one state object reached through the engine, read
 * from disk on first use and saved by each function that changes them. The deadline is an engine
 * clock time, but the file holds seconds left, which still mean something after a restart. A
 * caller asks SecondsLeft first, counts a try on opening, then ends it with Passed or
 * EndFailedTry.
 */
#include "components/parent_gate_lock.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "content/record_io.h"
#include "engine/engine_context.h"
#include "engine/files.h"
#include "engine/log.h"

namespace brivo::parent_gate_lock {
namespace {

constexpr double kRememberEvery = 5;

struct LockState {
  bool loaded = false;
  int tries = 0;
  double locked_until = -1;  // engine seconds
  double saved_left = 0;
};

LockState& State(EngineContext& engine) {
  LockState& s = engine.Service<LockState>();
  if (!s.loaded) {
    // Set before the read, so a missing or unreadable file leaves the defaults and is not tried
    // again.
    s.loaded = true;
    if (auto text = record::ReadRecordFile(Path()).text)
      if (auto r = record::FromXml<ParentGateData>(*text)) {
        // A hand-edited file can neither lock the gate for ever nor hand out extra tries.
        s.tries = std::clamp(r->TriesUsed, 0, kTriesBeforeLock);
        // NaN would pass through clamp unchanged, so a value that is not finite counts as a full
        // lock.
        double left = std::isfinite(r->LockSecondsLeft) ? std::clamp(r->LockSecondsLeft, 0.0, kLockSeconds) : kLockSeconds;
        if (left > 0) s.locked_until = engine.clock.NowSeconds() + left;
        s.saved_left = left;
      }
  }
  return s;
}

double Left(EngineContext& engine, const LockState& s) {
  return s.locked_until < 0 ? 0 : std::max(0.0, s.locked_until - engine.clock.NowSeconds());
}

void Save(EngineContext& engine, LockState& s) {
  ParentGateData d;
  d.TriesUsed = s.tries;
  // Rounding up keeps a running lock from being stored as 0: 0.2 s left is saved as 1.
  d.LockSecondsLeft = std::ceil(Left(engine, s));
  s.saved_left = d.LockSecondsLeft;
  try {
    d.saveXml(Path());
  } catch (const std::exception& e) {
    // The tries and the lock still hold for this run.
    Log::Info("Parent gate state not saved: ", e.what());
  }
}

}  // namespace

std::string Path() { return files::DataFolder() + "/parent_gate.xml"; }

double SecondsLeft(EngineContext& engine) {
  LockState& s = State(engine);
  if (s.locked_until < 0) return 0;
  double left = Left(engine, s);
  if (left > 0) return left;
  s.locked_until = -1;
  s.tries = 0;
  Log::Info("Parent gate lock ended");
  Save(engine, s);
  return 0;
}

void CountTry(EngineContext& engine) {
  LockState& s = State(engine);
  s.tries = std::min(s.tries + 1, kTriesBeforeLock);
  Save(engine, s);
}

bool EndFailedTry(EngineContext& engine) {
  LockState& s = State(engine);
  if (s.tries < kTriesBeforeLock) return false;
  // The lock replaces the used tries, so a full set is there when it ends.
  s.tries = 0;
  s.locked_until = engine.clock.NowSeconds() + kLockSeconds;
  Save(engine, s);
  return true;
}

void Passed(EngineContext& engine) {
  LockState& s = State(engine);
  s.tries = 0;
  s.locked_until = -1;
  Save(engine, s);
}

void Reset(EngineContext& engine) {
  LockState& s = State(engine);
  s.tries = 0;
  s.locked_until = -1;
  Save(engine, s);
}

void Remember(EngineContext& engine) {
  LockState& s = State(engine);
  // With 120 saved, the next write comes once 115 or less is left.
  if (s.locked_until >= 0 && s.saved_left - Left(engine, s) >= kRememberEvery) Save(engine, s);
}

}  // namespace brivo::parent_gate_lock
