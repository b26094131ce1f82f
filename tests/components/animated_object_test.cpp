// AnimatedObject on the virtual clock: the wobbling curve at fixed times.
#include "components/animated_object.h"

#include <gtest/gtest.h>

#include "engine/clock.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/scene_manager.h"
#include "support/engine_fixture.h"

namespace brivo {
namespace {

class AnimatedObjectTest : public test::EngineFixture {
 protected:
  void SetUp() override {
    Scene& s = engine_.scenes.SetActiveScene(std::make_unique<Scene>("T"));
    obj_ = s.AddRoot(std::make_unique<SceneObject>("Mover"));
    obj_->localPosition = {7, 8, 9};
    anim_ = obj_->AddComponent<AnimatedObject>();
    FrameLoop::Get().Step();  // frame 0: Start
    // Times from here on are set by hand; frames alone would only move it by 1/60 s each.
    engine_.clock.AdvanceTo(kOrigin);
  }

  static constexpr int64_t kOrigin = 100 * Clock::kTicksPerSecond;
  // Runs one frame at exactly `ms` after the origin on the engine clock.
  void FrameAt(int64_t ms) {
    engine_.clock.AdvanceTo(kOrigin + ms * 1'000'000);
    FrameLoop::Get().Step();
  }

  SceneObject* obj_ = nullptr;
  AnimatedObject* anim_ = nullptr;
};

TEST_F(AnimatedObjectTest, FollowsTheCurveBetweenItsPositions) {
  anim_->SetStartPosition({0, 0, 0});
  anim_->SetEndPosition({1000, -2000, 400});
  anim_->Go();
  struct Case {
    int64_t ms;
    float factor;  // of the way from start to end
  } cases[] = {{0, 0},       {500, 0.4268f},  {999, 0.7495f},  {1000, 0.5f},
               {2250, 0.875f}, {3500, 0.5f}, {4750, 0.375f}, {6000, 0.5f}};
  for (const Case& c : cases) {
    LogCapture log;
    FrameAt(c.ms);
    EXPECT_NEAR(obj_->localPosition.x, 1000 * c.factor, 0.1) << c.ms << " ms";
    EXPECT_NEAR(obj_->localPosition.y, -2000 * c.factor, 0.2) << c.ms << " ms";
    EXPECT_NEAR(obj_->localPosition.z, 400 * c.factor, 0.1) << c.ms << " ms";
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], Cat("lerping: ", AnimatedObject::Curve(c.ms)));
  }
  EXPECT_TRUE(anim_->moving);  // never stops by itself
}

TEST_F(AnimatedObjectTest, TheCurveJumpsBackAtOneSecondAndIsClampedLater) {
  EXPECT_FLOAT_EQ(AnimatedObject::Curve(0), 0);
  EXPECT_GT(AnimatedObject::Curve(999), 1.49f);
  EXPECT_NEAR(AnimatedObject::Curve(1000), 1.0f, 1e-5);
  // After 6 s the swing grows beyond the ends: the object stays between them.
  anim_->SetStartPosition({0, 0, 0});
  anim_->SetEndPosition({100, 0, 0});
  anim_->Go();
  for (int64_t ms = 6000; ms <= 20000; ms += 250) {
    FrameAt(ms);
    EXPECT_GE(obj_->localPosition.x, 0) << ms;
    EXPECT_LE(obj_->localPosition.x, 100) << ms;
  }
}

TEST_F(AnimatedObjectTest, NothingBeforeGoAndOriginWithoutPositions) {
  LogCapture log;
  FrameAt(500);
  EXPECT_EQ(obj_->localPosition, (Vec3{7, 8, 9}));
  EXPECT_EQ(log.Count("lerping"), 0);
  anim_->Go();
  FrameAt(900);
  FrameAt(2000);
  EXPECT_EQ(obj_->localPosition, (Vec3{0, 0, 0}));
}

TEST_F(AnimatedObjectTest, GoAgainRestartsTheCurve) {
  anim_->SetEndPosition({100, 0, 0});
  anim_->Go();
  FrameAt(999);
  EXPECT_NEAR(obj_->localPosition.x, 74.95, 0.05);
  anim_->Go();  // at 999 ms
  FrameAt(1499);
  EXPECT_NEAR(obj_->localPosition.x, 42.68, 0.05);
}

}  // namespace
}  // namespace brivo
