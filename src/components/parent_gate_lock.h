#pragma once
// How many tries the parent gate has left, and how long it stays shut once they are used
// up. Every opening of the gate is a try (closing it again does not give one back); a pass
// gives them all back. Kept in its own small file "parent_gate.xml" in the data folder so
// that restarting the app neither gives back tries nor lifts the lock. The lock runs down
// on the engine clock, only while the app runs.
#include <tuple>

#include "content/generic_serializer.h"
#include "content/record.h"

namespace brivo {

class EngineContext;

struct ParentGateData : GenericSerializer<ParentGateData> {
  static constexpr const char* kXmlName = "ParentGateData";
  int32_t TriesUsed = 0;
  double LockSecondsLeft = 0;
  static constexpr auto Fields() {
    return std::tuple{record::Field("TriesUsed", &ParentGateData::TriesUsed),
                      record::Field("LockSecondsLeft", &ParentGateData::LockSecondsLeft)};
  }
};

namespace parent_gate_lock {

constexpr int kTriesBeforeLock = 3;
constexpr double kLockSeconds = 120;

// Seconds until the gate opens again, 0 when it is not locked. A lock that has run out is
// lifted here (and the file says so).
double SecondsLeft(EngineContext& engine);
// An opening of the gate: one try used, written down before the gate shows.
void CountTry(EngineContext& engine);
// The try ended without a pass: locks the gate once the tries are used up; true if so.
bool EndFailedTry(EngineContext& engine);
void Passed(EngineContext& engine);  // every try back
void Reset(EngineContext& engine);   // forgets tries and lock (tests)
// While the lock is on screen: writes the time left down every few seconds, so a restart
// resumes about where it was.
void Remember(EngineContext& engine);
std::string Path();

}  // namespace parent_gate_lock
}  // namespace brivo
