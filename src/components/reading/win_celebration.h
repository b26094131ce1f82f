#pragma once
// Stars that burst from the right answer while a won game waits for the game selection:
// the win is seen, not only heard. A fixed pool of star pictures under this object, thrown
// out again every BurstEvery seconds until the scene ends.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/sprite_game.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/random.h"
#include "engine/ref.h"
#include "engine/widgets.h"

namespace brivo {

class WinCelebration : public ComponentOf<WinCelebration> {
 public:
  static constexpr const char* kTypeName = "WinCelebration";
  template <class B>
  static void Describe(B& b) {
    b.Field("Game", &WinCelebration::Game)
        .Field("Star", &WinCelebration::Star)
        .Field("Stars", &WinCelebration::Stars)
        .Field("BurstEvery", &WinCelebration::BurstEvery);
  }
  Ref<SpriteGame> Game;
  std::shared_ptr<Sprite> Star;
  int Stars = 36;
  float BurstEvery = 1.6f;

  void Start() override;
  void Update() override;

  int bursts() const { return bursts_; }
  int flying() const;

 private:
  struct Particle {
    Ref<SceneObject> object;
    Image* image = nullptr;
    Vec3 velocity;
    float spin = 0, age = 0, life = 0;
  };
  void Burst(const std::vector<Vec3>& from);
  float Random();  // 0 to 1, the same sequence every run
  std::vector<Particle> particles_;
  RandomSource random_{12345};  // its own, so a win leaves the engine's shuffles as they were
  double next_burst_ = -1;
  int bursts_ = 0;
};

}  // namespace brivo
