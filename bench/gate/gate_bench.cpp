// How often a child touching at random gets through the parent gate. A visit is what a
// child does in 30 s: three taps a second, 90 in all. The gate is opened again at once
// each time it goes (as if every tap off it found the door), until its tries are used up
// and it locks for longer than the visit. Taps land through ParentGate::HitAt, the
// overlay's own geometry (a test keeps the two in step):
//   Anywhere  - uniform over the 1920 x 1080 screen;
//   KeysOnly  - always on one of the ten keys, the worst a child can do.
// Reports passes, visits and the pass rate (goal: under 1 in 10,000 visits).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "components/parent_gate.h"

namespace brivo {
namespace {

constexpr int kVisits = 100'000;
constexpr int kTapsPerVisit = 90;
constexpr uint64_t kSeed = 29;

bool Visit(RandomSource& gate_random, RandomSource& child, bool keys_only) {
  ParentGateTask task;
  int tries = 0;
  bool open = false;
  for (int tap = 0; tap < kTapsPerVisit; tap++) {
    if (!open) {
      if (tries == parent_gate_lock::kTriesBeforeLock) return false;  // locked for the rest of the visit
      task.Begin(gate_random);
      tries++;
      open = true;
    }
    Vec2 at = keys_only ? ParentGate::KeyCentre(child.Range(0, ParentGateTask::kPadSize - 1))
                        : Vec2{static_cast<float>(child.Range(0, 1919)), static_cast<float>(child.Range(0, 1079))};
    int hit = ParentGate::HitAt(at);
    if (hit == ParentGate::kOnPanel) continue;
    auto outcome = hit == ParentGate::kLeaves ? task.TouchOutside() : task.TouchSlot(hit);
    if (outcome == ParentGateTask::Outcome::Passed) return true;
    if (outcome != ParentGateTask::Outcome::Pending) open = false;
  }
  return false;
}

void BM_GateRandomVisits(benchmark::State& state) {
  bool keys_only = state.range(0) != 0;
  int passes = 0;
  for (auto _ : state) {
    RandomSource gate_random(kSeed), child(kSeed * 7919);
    passes = 0;
    for (int v = 0; v < kVisits; v++) passes += Visit(gate_random, child, keys_only);
  }
  double rate = static_cast<double>(passes) / kVisits;
  state.counters["visits"] = kVisits;
  state.counters["passes"] = passes;
  state.counters["pass_rate"] = rate;
  std::printf("parent gate, taps %s: %d of %d visits passed (%.6f %%, goal under 0.01 %%)\n",
              keys_only ? "on the keys only" : "anywhere", passes, kVisits, rate * 100);
}
BENCHMARK(BM_GateRandomVisits)->ArgName("keys_only")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brivo
