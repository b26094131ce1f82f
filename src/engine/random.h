#pragma once
// The engine's random source: a small seeded generator, so that what game code shuffles
// is the same on every headless run with the same seed. The window seeds it at start-up.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace brivo {

class RandomSource {
 public:
  explicit RandomSource(uint64_t seed = 1) : state_(seed) {}
  void Seed(uint64_t seed) { state_ = seed; }
  uint64_t Next();
  // A whole number from lo to hi, both included (lo when hi < lo).
  int Range(int lo, int hi);
  template <class T>
  void Shuffle(std::vector<T>& v) {
    for (size_t i = v.size(); i > 1; i--) std::swap(v[i - 1], v[static_cast<size_t>(Range(0, static_cast<int>(i) - 1))]);
  }

  // The current engine's source.
  static RandomSource& Engine();

 private:
  uint64_t state_;
};

}  // namespace brivo
