// The parent gate: only what is written names its answer, chance never gets through it
// (every opening is a try, and the lock outlasts a restart), a grown-up who reads the
// instruction does, and every way out leaves the screen underneath as it was.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>

#include "components/parent_gate.h"
#include "interaction_fixture.h"
#include "engine/audio.h"
#include "engine/draw.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/widgets.h"

namespace brivo {
namespace {

TEST(ParentGateTask, AskedDigitsInOrderPassAndAnyWrongOneFails) {
  RandomSource engine(3);
  ParentGateTask task;
  task.Begin(engine);
  for (int i = 0; i < ParentGateTask::kAsked; i++) {
    EXPECT_EQ(task.outcome(), ParentGateTask::Outcome::Pending);
    task.TouchSlot(ParentGateTask::SlotOf(task.Asked(i)));
  }
  EXPECT_EQ(task.outcome(), ParentGateTask::Outcome::Passed);

  // Right first, then the third digit too early.
  task.Begin(engine);
  task.TouchSlot(ParentGateTask::SlotOf(task.Asked(0)));
  EXPECT_EQ(task.TouchSlot(ParentGateTask::SlotOf(task.Asked(2))), ParentGateTask::Outcome::Failed);
  EXPECT_EQ(task.TouchSlot(ParentGateTask::SlotOf(task.Asked(1))), ParentGateTask::Outcome::Failed);  // stays failed

  task.Begin(engine);
  EXPECT_EQ(task.TouchOutside(), ParentGateTask::Outcome::Abandoned);
}

// The digits named by a written instruction, word by word, as a reader takes them.
std::vector<int> ReadInstruction(const std::string& text) {
  std::map<std::string, int> words;
  for (int d = 0; d <= 9; d++) words[ParentGateTask::Word(d)] = d;
  std::vector<int> out;
  std::string clean;
  for (char c : text) clean += (c == ',' || c == ':') ? ' ' : c;
  std::istringstream in(clean);
  for (std::string w; in >> w;)
    if (auto it = words.find(w); it != words.end()) out.push_back(it->second);
  return out;
}

TEST(ParentGateTask, TheInstructionWritesFiveDifferentDigitsInWordsOnly) {
  RandomSource random(5);
  for (int round = 0; round < 200; round++) {
    ParentGateTask task;
    task.Begin(random);
    std::string text = task.Instruction();
    std::vector<int> read = ReadInstruction(text);
    ASSERT_EQ(read.size(), static_cast<size_t>(ParentGateTask::kAsked)) << text;
    for (int i = 0; i < ParentGateTask::kAsked; i++) {
      EXPECT_EQ(read[static_cast<size_t>(i)], task.Asked(i)) << text;
      for (int j = 0; j < i; j++) EXPECT_NE(task.Asked(i), task.Asked(j)) << text;
    }
    for (char c : text) EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(c))) << text;
  }
}

class ParentGateTest : public test::InteractionTest {
 protected:
  void SetUp() override {
    test::InteractionTest::SetUp();
    files::SetDataFolder(data_.str());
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
  SceneObject* Overlay() { return scene_->roots().back().get(); }
  Vec2 KeyOf(int digit) { return Overlay()->Find("Content/Key" + std::to_string(digit))->position().xy(); }
  ParentGate* OpenGate() {
    ParentGate* g = ParentGate::Open(engine_, [this] { passes_++; }, "test");
    Step();
    return g;
  }
  void StepSeconds(double s) { Step(static_cast<int>(s * 60) + 1); }
  test::TempRoot data_;
  SceneObject* under_ = nullptr;
  int under_clicks_ = 0;
  int passes_ = 0;
};

// A child's visit: as many taps as she makes in 30 s (three a second), the gate opened
// again at once whenever it goes, until it locks.
TEST_F(ParentGateTest, RandomTouchesFromAFixedSeedNeverPassInAVisit) {
  struct Where {
    const char* name;
    std::function<Vec2(RandomSource&)> tap;
  } wheres[] = {
      {"anywhere", [](RandomSource& r) { return Vec2{static_cast<float>(r.Range(0, 1919)), static_cast<float>(r.Range(0, 1079))}; }},
      {"on the keys only", [](RandomSource& r) { return ParentGate::KeyCentre(r.Range(0, ParentGateTask::kPadSize - 1)); }},
  };
  for (auto& w : wheres) {
    RandomSource child(42);
    int tries = 0;
    for (int visit = 0; visit < 150; visit++) {
      ParentGate::ResetLock(engine_);
      for (int tap = 0; tap < 90; tap++) {
        if (!ParentGate::Current(engine_)) {
          ASSERT_NE(OpenGate(), nullptr);
          if (ParentGate::Current(engine_)->locked_view()) break;  // the visit ends at the lock
          tries++;
        }
        Tap(w.tap(child));
        if (ParentGate::Current(engine_) && !ParentGate::Current(engine_)->locked_view() &&
            ParentGate::Current(engine_)->task.outcome() == ParentGateTask::Outcome::Failed)
          StepSeconds(1);  // the wrong key's moment
      }
      if (ParentGate::Current(engine_)) ParentGate::Current(engine_)->Abandon();
      Step();
    }
    EXPECT_EQ(passes_, 0) << w.name;
    EXPECT_EQ(tries, 150 * parent_gate_lock::kTriesBeforeLock) << w.name;  // every visit ran into the lock
  }
  EXPECT_EQ(under_clicks_, 0);  // the gate swallowed every touch while it was up
}

// What a grown-up sees: the drawn instruction, read; the drawn keys, touched. Nothing else
// drawn holds a digit, and nothing is spoken.
TEST_F(ParentGateTest, TheWrittenAnswerAlwaysPassesAndNothingElseShowsOrSaysIt) {
  LogCapture log;
  auto& mixer = dynamic_cast<RecordingMixer&>(*engine_.mixer);
  for (int round = 0; round < 40; round++) {
    ParentGate::ResetLock(engine_);
    mixer.ClearRecords();
    ASSERT_NE(OpenGate(), nullptr);
    StepSeconds(3);  // anything it might say
    std::string instruction;
    std::map<int, Vec2> keys;
    for (const DrawCommand& c : BuildDrawList(engine_.scenes)) {
      if (c.kind != DrawCommand::Kind::Text) continue;
      if (c.text.find("TOQUE") != std::string::npos) instruction = c.text;
      bool digits = false;
      for (char ch : c.text) digits |= std::isdigit(static_cast<unsigned char>(ch)) != 0;
      if (!digits) continue;
      ASSERT_EQ(c.text.size(), 1u) << "drawn: " << c.text;
      ASSERT_FALSE(keys.count(c.text[0] - '0')) << "twice: " << c.text;
      keys[c.text[0] - '0'] = (c.corners[0] + c.corners[2]) * 0.5f;
    }
    EXPECT_EQ(keys.size(), 10u);  // the whole pad, each digit once
    EXPECT_TRUE(mixer.Played().empty());
    std::vector<int> asked = ReadInstruction(instruction);
    ASSERT_EQ(asked.size(), 5u) << instruction;
    for (int d : asked) Tap(keys[d]);
    Step();
    EXPECT_EQ(passes_, round + 1) << instruction;
    EXPECT_EQ(ParentGate::Current(engine_), nullptr);
  }
  EXPECT_EQ(Overlay(), under_);  // the overlay is gone
  EXPECT_EQ(log.Count("Parent gate passed: test"), 40);
}

// The passing touches named in the log are the keys' centres on screen.
TEST_F(ParentGateTest, TheLogNamesThePassingTouches) {
  LogCapture log;
  ASSERT_NE(OpenGate(), nullptr);
  std::string line;
  for (auto& l : log.Lines())
    if (l.find("Parent gate open: test; touches ") != std::string::npos) line = l;
  ASSERT_FALSE(line.empty());
  std::istringstream in(line.substr(line.find("touches ") + 8));
  for (std::string xy; in >> xy;) {
    Vec2 p{std::stof(xy.substr(0, xy.find(','))), std::stof(xy.substr(xy.find(',') + 1))};
    Tap(p);
  }
  Step();
  EXPECT_EQ(passes_, 1);
}

// The benchmark plays the gate through HitAt: it must agree with the overlay's own objects.
TEST_F(ParentGateTest, HitAtAgreesWithWhatTheOverlayTakes) {
  ASSERT_NE(OpenGate(), nullptr);
  for (int x = 0; x < 1920; x += 23)
    for (int y = 0; y < 1080; y += 19) {
      Vec2 p{static_cast<float>(x), static_cast<float>(y)};
      SceneObject* hit = PickPointerTarget(engine_.scenes, p);
      int want = ParentGate::kOnPanel;
      for (SceneObject* o = hit; o; o = o->parent()) {
        const std::string& n = o->name();
        if (n == "Shade" || n == "ButtonClose") want = ParentGate::kLeaves;
        if (n.size() == 4 && n.rfind("Key", 0) == 0) want = ParentGateTask::SlotOf(n[3] - '0');
      }
      ASSERT_NE(hit, under_) << x << "," << y;  // nothing reaches the screen underneath
      ASSERT_EQ(ParentGate::HitAt(p), want) << x << "," << y;
    }
}

TEST_F(ParentGateTest, WrongKeyCloseButtonAndShadeAllReturnToTheScreen) {
  struct Way {
    const char* name;
    std::function<void()> act;
  } ways[] = {
      {"wrong key", [this] {
         ParentGate* g = ParentGate::Current(engine_);
         for (int d = 0; d <= 9; d++)
           if (d != g->task.Asked(0)) return Tap(KeyOf(d));
       }},
      {"close button", [this] { Tap(Overlay()->Find("ButtonClose")->position().xy()); }},
      {"beside the panel", [this] { Tap({100, 100}); }},
  };
  for (auto& w : ways) {
    ParentGate::ResetLock(engine_);
    ASSERT_NE(OpenGate(), nullptr) << w.name;
    w.act();
    StepSeconds(1);
    EXPECT_EQ(ParentGate::Current(engine_), nullptr) << w.name;
    EXPECT_EQ(Overlay(), under_) << w.name;
    Tap({100, 100});  // the screen works again
  }
  EXPECT_EQ(passes_, 0);
  EXPECT_EQ(under_clicks_, 3);
}

// The clock's lit marks and the time left, as drawn.
struct LockView {
  int marks = 0;
  std::string time;
};
LockView ReadLock(SceneObject* overlay) {
  LockView v;
  SceneObject* face = overlay->Find("Content/LockClock");
  if (!face) return v;
  for (auto& c : face->children())
    if (c->name().rfind("Mark", 0) == 0 && c->activeInHierarchy()) v.marks++;
  v.time = face->Find("TimeLeft")->GetComponent<Text>()->text;
  return v;
}

TEST_F(ParentGateTest, ClosingCountsAsATryAndTheLockShowsItsClockUntilItEnds) {
  LogCapture log;
  for (int i = 0; i < parent_gate_lock::kTriesBeforeLock; i++) {
    ASSERT_NE(OpenGate(), nullptr);
    EXPECT_FALSE(ParentGate::Current(engine_)->locked_view());
    Tap({100, 100});  // given up at once: still a try
  }
  EXPECT_TRUE(ParentGate::Locked(engine_));
  ASSERT_NE(OpenGate(), nullptr);
  ASSERT_TRUE(ParentGate::Current(engine_)->locked_view());
  EXPECT_EQ(Overlay()->Find("Content/Key1"), nullptr);  // no task while locked
  LockView full = ReadLock(Overlay());
  EXPECT_EQ(full.marks, ParentGate::kClockMarks);
  EXPECT_EQ(full.time, "2:00");
  StepSeconds(parent_gate_lock::kLockSeconds / 2);
  LockView half = ReadLock(Overlay());
  EXPECT_EQ(half.marks, ParentGate::kClockMarks / 2);
  EXPECT_EQ(half.time, "1:00");
  Tap({100, 100});  // a touch takes the lock away, the screen as it was
  EXPECT_EQ(ParentGate::Current(engine_), nullptr);
  EXPECT_EQ(Overlay(), under_);
  EXPECT_TRUE(ParentGate::Locked(engine_));

  // Opened again as the lock runs out: the task takes its place, a fresh try.
  ASSERT_NE(OpenGate(), nullptr);
  StepSeconds(parent_gate_lock::kLockSeconds / 2);
  ParentGate* gate = ParentGate::Current(engine_);
  ASSERT_NE(gate, nullptr);
  EXPECT_FALSE(gate->locked_view());
  Step();
  EXPECT_EQ(ReadLock(Overlay()).marks, 0);
  for (int i = 0; i < ParentGateTask::kAsked; i++) Tap(KeyOf(gate->task.Asked(i)));
  EXPECT_EQ(passes_, 1);
  EXPECT_TRUE(log.Contains("Parent gate lock ended"));
  EXPECT_EQ(under_clicks_, 0);
}

// A restart neither lifts the lock nor gives back the try of a gate left open.
TEST_F(ParentGateTest, TriesAndTheLockOutlastARestart) {
  auto restarted = [this](auto&& check) {
    EngineContext next;
    files::SetDataFolder(data_.str());
    check(next);
  };
  ASSERT_NE(OpenGate(), nullptr);
  EXPECT_EQ(ParentGate::Open(engine_, [] {}, "again"), nullptr);  // already up: no second one
  restarted([](EngineContext& e) { EXPECT_FALSE(ParentGate::Locked(e)); });
  // Two more tries, each lost to a "restart" with the gate open, use them up.
  restarted([](EngineContext& e) { parent_gate_lock::CountTry(e); });
  restarted([](EngineContext& e) { parent_gate_lock::CountTry(e); });
  restarted([](EngineContext& e) {
    EXPECT_TRUE(parent_gate_lock::EndFailedTry(e));  // what the next opening does first
    e.clock.AdvanceTo(Clock::SecondsToTicks(60));
    e.clock.BeginFrame();
    parent_gate_lock::Remember(e);
  });
  restarted([](EngineContext& e) {
    double left = parent_gate_lock::SecondsLeft(e);
    EXPECT_GT(left, 0);
    EXPECT_LE(left, parent_gate_lock::kLockSeconds - 55);  // resumed near where it was
  });
  // A hand-edited file cannot lock it for good.
  files::WriteAtomic(parent_gate_lock::Path(),
                     "<?xml version=\"1.0\"?><ParentGateData><TriesUsed>-4</TriesUsed>"
                     "<LockSecondsLeft>1e9</LockSecondsLeft></ParentGateData>");
  restarted([](EngineContext& e) { EXPECT_LE(parent_gate_lock::SecondsLeft(e), parent_gate_lock::kLockSeconds); });
}

}  // namespace
}  // namespace brivo
