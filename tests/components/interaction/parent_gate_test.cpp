// The parent gate: chance never gets through it, a grown-up who touches the asked numbers
// does, and every way out leaves the screen underneath as it was.
#include <gtest/gtest.h>

#include "components/parent_gate.h"
#include "interaction_fixture.h"
#include "platform/log.h"
#include "platform/widgets.h"

namespace brivo {
namespace {

// Touches go by slot while the task asks for numbers, so SlotOf translates each asked number to
// its place on the pad. The outcome is checked before each touch, which shows that no shorter
// sequence passes.
TEST(ParentGateTask, AskedNumbersInOrderPassAndAnyWrongOneFails) {
  RandomSource engine(3);
  ParentGateTask task;
  task.Begin(engine);
  for (int i = 0; i < ParentGateTask::kAsked; i++) {
    EXPECT_EQ(task.outcome(), ParentGateTask::Outcome::Pending);
    task.TouchSlot(task.SlotOf(task.Asked(i)));
  }
  EXPECT_EQ(task.outcome(), ParentGateTask::Outcome::Passed);

  // Right first, then the third number too early.
  task.Begin(engine);
  task.TouchSlot(task.SlotOf(task.Asked(0)));
  EXPECT_EQ(task.TouchSlot(task.SlotOf(task.Asked(2))), ParentGateTask::Outcome::Failed);
  EXPECT_EQ(task.TouchSlot(task.SlotOf(task.Asked(1))), ParentGateTask::Outcome::Failed);  // stays failed

  // Begin also clears the failed state left by the previous attempt; otherwise the outside touch
  // would still report Failed.
  task.Begin(engine);
  EXPECT_EQ(task.TouchOutside(), ParentGateTask::Outcome::Abandoned);
}

TEST(ParentGateTask, SameSeedSameTaskAndAskedNumbersDiffer) {
  RandomSource a(11), b(11);
  ParentGateTask x, y;
  x.Begin(a);
  y.Begin(b);
  for (int i = 0; i < ParentGateTask::kPadSize; i++) EXPECT_EQ(x.NumberAt(i), y.NumberAt(i));
  // The asked numbers have to differ in pairs: the failure tests touch a later asked number first
  // and count on it being wrong.
  EXPECT_NE(x.Asked(0), x.Asked(1));
  EXPECT_NE(x.Asked(1), x.Asked(2));
  EXPECT_NE(x.Asked(0), x.Asked(2));
}

class ParentGateTest : public test::InteractionTest {
 protected:
  // The button is centred at 960, 540 and measures 1920 by 1080, so it fills the screen and a
  // touch that slips past the gate shows up in under_clicks_.
  void SetUp() override {
    test::InteractionTest::SetUp();
    // What the child was looking at: one button of the screen.
    under_ = Root("Under");
    under_->localPosition = {960, 540, 0};
    under_->size = {1920, 1080};
    under_->AddComponent<Button>()->onClick.Add([this] { under_clicks_++; });
    Step();
  }
  void Tap(Vec2 at) {
    Press(at);
    Release(at);
  }
  // Needs an open gate, whose overlay is the last root of the scene. Slots count from 0 but key
  // names from 1, so slot 0 is Key1.
  Vec2 KeyOf(int number) {
    int slot = ParentGate::Current(engine_)->task.SlotOf(number);
    return scene_->roots().back()->Find("Key" + std::to_string(slot + 1))->position().xy();
  }
  // Returns null while the gate is locked, so callers assert on the result before using the gate.
  ParentGate* OpenGate() {
    ParentGate* g = ParentGate::Open(engine_, [this] { passes_++; }, "test");
    Step();
    return g;
  }
  SceneObject* under_ = nullptr;
  int under_clicks_ = 0;
  int passes_ = 0;
};

TEST_F(ParentGateTest, RandomTouchesAnywhereFromAFixedSeedNeverPass) {
  RandomSource child(42);
  int opened = 0;
  for (int round = 0; round < 400; round++) {
    // Without this the failures would add up over the rounds, the gate would lock, and the next
    // OpenGate would return null.
    ParentGate::ResetLock(engine_);  // luck alone, without the lock's help
    ASSERT_NE(OpenGate(), nullptr);
    opened++;
    // A correct touch leaves the gate open, so a round may take several touches; it ends once one
    // of them closes the gate.
    while (ParentGate::Current(engine_))
      Tap({static_cast<float>(child.Range(0, 1919)), static_cast<float>(child.Range(0, 1079))});
    Step();
  }
  EXPECT_EQ(opened, 400);
  EXPECT_EQ(passes_, 0);
  EXPECT_EQ(under_clicks_, 0);  // the gate swallowed every touch while it was up
}

TEST_F(ParentGateTest, TheAskedNumbersInOrderLetTheGrownUpThrough) {
  LogCapture log;
  ASSERT_NE(OpenGate(), nullptr);
  ParentGate* gate = ParentGate::Current(engine_);
  // Copied before the first tap because the gate is gone after the third one.
  int asked[3] = {gate->task.Asked(0), gate->task.Asked(1), gate->task.Asked(2)};
  for (int n : asked) Tap(KeyOf(n));
  Step();
  EXPECT_EQ(passes_, 1);
  EXPECT_EQ(ParentGate::Current(engine_), nullptr);
  EXPECT_EQ(scene_->roots().back().get(), under_);  // the overlay is gone
  EXPECT_TRUE(log.Contains("Parent gate passed: test"));
}

TEST_F(ParentGateTest, WrongNumberCloseButtonAndShadeAllReturnToTheScreen) {
  struct Way {
    const char* name;
    std::function<void()> act;
  } ways[] = {
      {"wrong number", [this] {
         ParentGate* g = ParentGate::Current(engine_);
         // Picks the smallest number that is not asked first: 1, or 2 when 1 is the first asked.
         // The return leaves the lambda after that single tap.
         for (int n = 1; n <= 9; n++)
           if (n != g->task.Asked(0)) return Tap(KeyOf(n));
       }},
      {"close button", [this] { Tap(scene_->roots().back()->Find("Panel/ButtonClose")->position().xy()); }},
      {"beside the pad", [this] { Tap({100, 100}); }},
  };
  for (auto& w : ways) {
    ASSERT_NE(OpenGate(), nullptr) << w.name;
    w.act();
    Step();
    EXPECT_EQ(ParentGate::Current(engine_), nullptr) << w.name;
    EXPECT_EQ(scene_->roots().back().get(), under_) << w.name;
    // The same point closed the gate in the last case; with no gate up it reaches the button
    // beneath. One such tap per way out gives the 3 clicks expected at the end.
    Tap({100, 100});  // the screen works again
  }
  EXPECT_EQ(passes_, 0);
  EXPECT_EQ(under_clicks_, 3);
}

TEST_F(ParentGateTest, ThreeFailuresInARowShutTheGateForAMinute) {
  for (int i = 0; i < ParentGate::kFailuresBeforeLock; i++) {
    ASSERT_NE(OpenGate(), nullptr);
    ParentGate* g = ParentGate::Current(engine_);
    // The second asked number differs from the first, so touching it first fails at once. The
    // touch goes through the gate rather than its task, so the gate can count the failure.
    g->TouchSlot(g->task.SlotOf(g->task.Asked(1)));
    Step();
  }
  EXPECT_TRUE(ParentGate::Locked(engine_));
  EXPECT_EQ(ParentGate::Open(engine_, [] {}, "test"), nullptr);
  // At 60 frames a second this runs the whole lock time, plus two frames of margin.
  Step(static_cast<int>(ParentGate::kLockSeconds * 60) + 2);
  EXPECT_NE(OpenGate(), nullptr);
}

}  // namespace
}  // namespace brivo
