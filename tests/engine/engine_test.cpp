/*
 * Drives the engine one frame at a time and checks what comes out of its clock, routines, scenes,
 * events, sound and resource keys. The usual path is to build a scene, attach a small component,
 * start one of its coroutines, step the frame loop, then compare the frame numbers and times it
 * wrote into vectors owned by the test. Those vectors must be attached before a routine starts,
 * since its first step runs inside the start call. Several tests open a second engine inside the
 * fixture's one, which becomes the current engine until its block ends, to show which state
 * belongs to which engine.
 */
#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/clock.h"
#include "engine/component.h"
#include "engine/engine_context.h"
#include "engine/engine_events.h"
#include "engine/event.h"
#include "engine/file_writer.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/resources.h"
#include "engine/routine.h"
#include "engine/scene_manager.h"
#include "support/temp_dir.h"
#include "test_support.h"

namespace brivo {
namespace {

using test::EngineTest;

// Writes down when its coroutines run. The vectors are borrowed from the test, so results can
// still be read after a scene change has destroyed the component.
class Recorder : public ComponentOf<Recorder> {
 public:
  static constexpr const char* kTypeName = "Recorder";
  template <class B>
  static void Describe(B&) {}
  // Both pointers start null and are used without a check: WaitThenMark needs the two of them,
  // EveryFrame only frames.
  std::vector<double>* resumed = nullptr;
  std::vector<int64_t>* frames = nullptr;

  // Pushes to both vectors on the same resume, so index i in each describes the same wake-up. With
  // several waits running, the index follows the order of waking, not of starting.
  Routine WaitThenMark(double s) {
    co_await WaitSeconds(s);
    resumed->push_back(engine().clock.NowSeconds());
    frames->push_back(engine().clock.Frame());
  }
  // Records before it suspends, so the first entry is made in the frame that starts it. The last
  // NextFrame only lets the loop end and adds nothing.
  Routine EveryFrame(int n) {
    for (int i = 0; i < n; i++) {
      frames->push_back(engine().clock.Frame());
      co_await NextFrame();
    }
  }
  // Suspends first so that the exception rises while the scheduler resumes the routine, not inside
  // the StartRoutine call.
  Routine Throws() {
    co_await NextFrame();
    throw std::runtime_error("boom");
  }
};

TEST_F(EngineTest, WaitResumesInFirstFrameAtOrAfterItsTime) {
  Scene& s = NewScene();
  auto* o = s.AddRoot(std::make_unique<SceneObject>("O"));
  auto* r = o->AddComponent<Recorder>();
  std::vector<double> resumed;
  std::vector<int64_t> frames;
  r->resumed = &resumed;
  r->frames = &frames;
  Frames(1);  // frame 0 at t = 0
  // The longer wait is started first on purpose: the results below then show that waking follows
  // the due time and not the order of starting.
  r->StartRoutine(r->WaitThenMark(1.4));
  r->StartRoutine(r->WaitThenMark(0.01));  // 0.6 frames: the next frame
  RunUntil(2.0);
  ASSERT_EQ(resumed.size(), 2u);
  // Frame 1 is at 1/60 = 0.0167 s, the first frame time not before 0.01 s.
  EXPECT_EQ(frames[0], 1);
  EXPECT_EQ(frames[1], 84);  // 84 / 60 = 1.4 exactly
  EXPECT_DOUBLE_EQ(resumed[1], 1.4);
}

TEST_F(EngineTest, RoutineFirstStepRunsAtOnceAndNextFrameSteps) {
  Scene& s = NewScene();
  auto* r = s.AddRoot(std::make_unique<SceneObject>("O"))->AddComponent<Recorder>();
  std::vector<int64_t> frames;
  r->frames = &frames;
  // Frames count from 0, so three of them leave the clock at frame 2.
  Frames(3);
  r->StartRoutine(r->EveryFrame(3));
  // No frame has run since the start, so this entry can only come from StartRoutine itself.
  EXPECT_EQ(frames, (std::vector<int64_t>{2}));
  // These are frames 3, 4 and 5. The routine records in 3 and 4, and in 5 it resumes only to leave
  // its loop.
  Frames(3);
  EXPECT_EQ(frames, (std::vector<int64_t>{2, 3, 4}));
}

TEST_F(EngineTest, RoutinesEndWithTheirComponentAndScene) {
  Scene& s = NewScene();
  auto* o = s.AddRoot(std::make_unique<SceneObject>("O"));
  auto* r = o->AddComponent<Recorder>();
  std::vector<double> resumed;
  std::vector<int64_t> frames;
  r->resumed = &resumed;
  r->frames = &frames;
  r->StartRoutine(r->WaitThenMark(0.5));
  EXPECT_EQ(Routines().Count(), 1u);
  NewScene("Other");  // the old scene and its routines go
  EXPECT_EQ(Routines().Count(), 0u);
  // Goes well past the 0.5 s the wait was due, to show the routine is really gone and not just
  // uncounted. If it resumed, it would use a component that no longer exists.
  RunUntil(1.0);
  EXPECT_TRUE(resumed.empty());
}

// A context inside another starts from nothing and, when it ends, takes its scenes and
// routines with it and leaves the outer engine as it was.
TEST_F(EngineTest, NestedContextIsItsOwnEngineAndLeavesTheOuterOneAlone) {
  Scene& outer = NewScene("Outer");
  auto* r = outer.AddRoot(std::make_unique<SceneObject>("O"))->AddComponent<Recorder>();
  std::vector<double> resumed;
  std::vector<int64_t> frames;
  r->resumed = &resumed;
  r->frames = &frames;
  // Ten frames put the outer clock at frame 9, a value that a fresh or shared clock could not show
  // by chance in the checks after the block.
  Frames(10);
  r->StartRoutine(r->WaitThenMark(0.5));
  Resources::SetRoots({"outer-root"});
  {
    // Becomes the current engine on construction and hands that place back on destruction, so the
    // static calls in this block reach inner without naming it.
    EngineContext inner;
    EXPECT_EQ(&EngineContext::Current(), &inner);
    EXPECT_EQ(inner.scenes.ActiveScene(), nullptr);
    EXPECT_EQ(Routines().Count(), 0u);
    EXPECT_EQ(inner.clock.Frame(), -1);
    EXPECT_TRUE(Resources::Roots().empty());
    EXPECT_EQ(Registry::Get().Find("Image"), nullptr);  // the outer one has the engine's classes
    Scene& s = inner.scenes.SetActiveScene(std::make_unique<Scene>("Inner"));
    auto* ri = s.AddRoot(std::make_unique<SceneObject>("I"))->AddComponent<Recorder>();
    // The same vectors serve both engines, so a wake-up in either one would show in the final
    // count.
    ri->resumed = &resumed;
    ri->frames = &frames;
    FrameLoop::Get().Step();
    // Due one frame later, but the inner engine ends before another step. Had the routine leaked
    // into the outer scheduler, it would wake during RunUntil and make resumed hold two entries.
    ri->StartRoutine(ri->WaitThenMark(0.01));
  }
  EXPECT_EQ(&EngineContext::Current(), &engine_);
  EXPECT_EQ(engine_.scenes.ActiveScene()->name(), "Outer");
  EXPECT_EQ(Routines().Count(), 1u);
  EXPECT_EQ(engine_.clock.Frame(), 9);
  EXPECT_EQ(Resources::Roots(), std::vector<std::string>{"outer-root"});
  RunUntil(1.0);
  EXPECT_EQ(resumed.size(), 1u);  // the outer wait only: the inner one went with its engine
}

// The log, the data folder and the save writer are the engine's too: a nested engine
// counts its own faults and tells its own captures, and the outer one finds its own again.
TEST_F(EngineTest, NestedContextHasItsOwnLogDataFolderAndSaveWriter) {
  testing::TempDir dir;
  files::SetDataFolder(dir.path());
  // Installed on the outer engine so that the null check inside the block and the non-null check
  // after it tell the two engines apart.
  SetFileWriter(MakeBackgroundFileWriter());
  LogCapture outer_log;
  Log::Error("outer fault");
  {
    EngineContext inner;
    LogCapture inner_log;
    EXPECT_EQ(Log::ErrorCount(), 0);
    EXPECT_EQ(InstalledFileWriter(), nullptr);
    EXPECT_NE(files::DataFolder(), dir.path());
    Log::Info("inner line");
    EXPECT_TRUE(inner_log.Contains("inner line"));
  }
  EXPECT_FALSE(outer_log.Contains("inner line"));
  EXPECT_TRUE(outer_log.Contains("outer fault"));
  // Still the one fault logged before the block: the inner count began at 0 and was dropped with
  // its engine.
  EXPECT_EQ(Log::ErrorCount(), 1);
  EXPECT_NE(InstalledFileWriter(), nullptr);
  EXPECT_EQ(files::DataFolder(), dir.path());
}

// A component uses the services of its scene's engine, whichever is current.
TEST_F(EngineTest, ComponentsReachTheEngineOfTheirScene) {
  Scene& outer = NewScene("Outer");
  auto* o = outer.AddRoot(std::make_unique<SceneObject>("O"));
  auto* r = o->AddComponent<Recorder>();
  auto* sound = o->AddComponent<AudioSource>();
  sound->clip = std::make_shared<AudioClip>("beep", std::make_shared<const std::string>("x"));
  std::vector<double> resumed;
  std::vector<int64_t> frames;
  r->resumed = &resumed;
  r->frames = &frames;
  {
    // From here inner is the current engine while the component still lives in the outer scene, so
    // a lookup through the current engine would send the routine and the sound to the wrong place.
    EngineContext inner;
    EXPECT_EQ(&r->engine(), &engine_);
    r->StartRoutine(r->WaitThenMark(0.5));
    sound->Play();
    EXPECT_EQ(inner.routines.Count(), 0u);
    // A cast to a reference throws std::bad_cast if the mixer is of another type, so a wrong mixer
    // fails the test and cannot pass as an empty list.
    EXPECT_TRUE(dynamic_cast<RecordingMixer&>(*inner.mixer).Played().empty());
  }
  EXPECT_EQ(Routines().Count(), 1u);
  EXPECT_EQ(dynamic_cast<RecordingMixer&>(Mixer()).Played(), std::vector<std::string>{"beep"});
  RunUntil(1.0);
  EXPECT_EQ(resumed.size(), 1u);
}

// A free coroutine with no component behind it. Its frame keeps only the pointers, so the vector
// and the clock must outlive the routine.
Routine WaitThenCount(double s, std::vector<int64_t>* frames, const Clock* clock) {
  co_await WaitSeconds(s);
  frames->push_back(clock->Frame());
  co_await NextFrame();
  frames->push_back(clock->Frame());
}

// Waits count on the clock of the scheduler that runs them, not on the engine's.
TEST_F(EngineTest, WaitsRunOnTheirSchedulersClock) {
  // Declared before the scheduler that refers to it, so it is also destroyed after it.
  Clock own;
  RoutineScheduler scheduler(own);
  std::vector<int64_t> frames;
  own.BeginFrame();  // frame 0 at t = 0
  scheduler.Start(WaitThenCount(0.5, &frames, &own), nullptr, "own clock");
  // The clock moves first and the scheduler then resumes what has come due, so a routine sees the
  // new frame number. 0.5 s * 60 = frame 30 ends the first wait, and NextFrame ends in 31, the
  // last turn of the loop.
  for (int i = 1; i <= 31; i++) {
    own.BeginFrame();
    scheduler.ResumeDue();
  }
  EXPECT_EQ(frames, (std::vector<int64_t>{30, 31}));
  EXPECT_EQ(engine_.clock.Frame(), -1);  // the engine's clock never moved
}

TEST_F(EngineTest, RoutineFailureIsReportedNotSwallowed) {
  Scene& s = NewScene();
  auto* r = s.AddRoot(std::make_unique<SceneObject>("O"))->AddComponent<Recorder>();
  LogCapture log;
  int before = Log::ErrorCount();
  // The name given here is what the log line uses to identify the routine.
  r->StartRoutine(r->Throws(), "thrower");
  Frames(2);
  EXPECT_TRUE(log.Contains("Routine thrower failed: boom"));
  // Exactly one more error: the failure is logged once, and the exception does not escape from the
  // frame loop into the test.
  EXPECT_EQ(Log::ErrorCount(), before + 1);
}

TEST_F(EngineTest, SceneLoadIsDeferredAndHandlerFinishesFirst) {
  // A handler that asks for a load and then does more: the more happens before the new
  // scene exists, and the load happens at the end of the frame.
  Scene& s = NewScene("A");
  (void)s;
  std::vector<std::string> order;
  Scene* seen = nullptr;
  // Added after scene A is in place, so A leaves no entry in order. The lambda refers to locals of
  // this test.
  engine_.scenes.sceneLoaded.Add([&](Scene& sc) {
    order.push_back("loaded " + sc.name());
    seen = &sc;
  });
  auto& sm = engine_.scenes;
  auto fake = [&] {
    sm.LoadScene("B");
    order.push_back("after request");
  };
  fake();
  EXPECT_EQ(sm.ActiveScene()->name(), "A");
  // No file for B: the current scene stays, and the failure says why.
  EventRecorder events;
  Frames(1);
  // There is no "loaded B" entry: a load that fails raises its own event and does not call the
  // sceneLoaded handlers.
  EXPECT_EQ(order, (std::vector<std::string>{"after request"}));
  auto failed = events.Of<SceneLoadFailedEvent>();
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].scene, "B");
  EXPECT_EQ(failed[0].reason, "no scene file for scene 'B'");
  EXPECT_EQ(sm.ActiveScene()->name(), "A");
  (void)seen;
}

TEST_F(EngineTest, SceneLoadHeldBackStaysRequestedUntilAllowed) {
  NewScene("A");
  auto& sm = engine_.scenes;
  bool allowed = false;
  std::vector<std::string> asked;
  // Asked once in each frame that has a request pending. It reads allowed by reference, so the
  // test can open the gate later without replacing the function.
  sm.may_load = [&](const std::string& name) {
    asked.push_back(name);
    return allowed;
  };
  EventRecorder events;
  sm.LoadScene("B");
  Frames(3);
  // Held: nothing was tried, the current scene stays, and the request is still there.
  EXPECT_EQ(asked, (std::vector<std::string>{"B", "B", "B"}));
  EXPECT_TRUE(events.Of<SceneLoadFailedEvent>().empty());
  EXPECT_EQ(sm.ActiveScene()->name(), "A");
  EXPECT_EQ(sm.PendingLoad(), "B");
  // A later request while held replaces it, as any request of a frame does.
  sm.LoadScene("C");
  allowed = true;
  Frames(1);
  EXPECT_FALSE(sm.HasPendingLoad());
  auto failed = events.Of<SceneLoadFailedEvent>();  // no file for C: the load was tried
  ASSERT_EQ(failed.size(), 1u);
  // B never shows up among the failures, because it was held back each time and then replaced
  // before the gate opened.
  EXPECT_EQ(failed[0].scene, "C");
  Frames(1);
  // Three questions for B and one for C. The last frame adds none.
  EXPECT_EQ(asked.size(), 4u);  // nothing requested: not asked
}

// Leaves its own scene while that scene is still waking its roots, which changes the list of roots
// during the walk.
class MovesToPersistent : public ComponentOf<MovesToPersistent> {
 public:
  static constexpr const char* kTypeName = "MovesToPersistent";
  template <class B>
  static void Describe(B&) {}
  bool woke = false;
  void Awake() override {
    woke = true;
    engine().scenes.DontDestroyOnLoad(&object());
  }
};

TEST_F(EngineTest, EveryRootWakesEvenWhenOneMovesToThePersistentScene) {
  // Filled before it is made active, so both roots are present when the waking starts. Once A has
  // moved out, B slides from index 1 to 0, and a plain index loop over the live list would miss
  // it.
  auto s = std::make_unique<Scene>("A");
  auto* a = s->AddRoot(std::make_unique<SceneObject>("A"))->AddComponent<MovesToPersistent>();
  auto* b = s->AddRoot(std::make_unique<SceneObject>("B"))->AddComponent<MovesToPersistent>();
  engine_.scenes.SetActiveScene(std::move(s));
  EXPECT_TRUE(a->woke);
  EXPECT_TRUE(b->woke);
  EXPECT_EQ(engine_.scenes.PersistentScene().RootCount(), 2u);
}

TEST_F(EngineTest, FindCloneDestroyAndSiblingOrder) {
  Scene& s = NewScene();
  auto* root = s.AddRoot(std::make_unique<SceneObject>("Canvas"));
  auto* frame = root->CreateChild("Frame");
  frame->CreateChild("WeekNumber");
  auto* hidden = root->CreateChild("Hidden");
  // Only the parent is switched off. Inner itself stays active, so the failed lookup below shows
  // that an inactive parent hides its children too.
  hidden->SetActive(false);
  hidden->CreateChild("Inner");
  auto& sm = engine_.scenes;

  EXPECT_EQ(sm.Find("WeekNumber"), frame->Child(0));
  EXPECT_EQ(sm.Find("Frame/WeekNumber"), frame->Child(0));
  EXPECT_EQ(root->Find("Frame/WeekNumber"), frame->Child(0));
  EXPECT_EQ(sm.Find("Inner"), nullptr) << "inactive objects are not found";
  EXPECT_EQ(root->Find("Frame/Nope"), nullptr);

  // Copies the whole subtree and puts it under root as the third child, after Frame and Hidden.
  // The checks below confirm that the copy has a WeekNumber of its own.
  SceneObject* copy = sm.Instantiate(*frame, root);
  EXPECT_EQ(root->ChildCount(), 3u);
  EXPECT_NE(copy->Find("WeekNumber"), nullptr);
  EXPECT_NE(copy->Find("WeekNumber"), frame->Find("WeekNumber"));

  copy->SetAsFirstSibling();
  EXPECT_EQ(root->Child(0), copy);
  copy->SetAsLastSibling();
  EXPECT_EQ(root->Child(2), copy);

  // A Ref follows the object's life without extending it: it turns false once the object is
  // destroyed, while the raw pointer copy would dangle.
  Ref<SceneObject> ref(copy);
  sm.Destroy(copy);
  EXPECT_TRUE(ref) << "destroy waits for the end of the frame";
  Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(root->ChildCount(), 2u);
}

TEST_F(EngineTest, SetParentKeepsAbsolutePose) {
  Scene& s = NewScene();
  auto* a = s.AddRoot(std::make_unique<SceneObject>("A"));
  a->localPosition = {100, 50, 0};
  a->localScale = {2, 2, 1};
  auto* b = s.AddRoot(std::make_unique<SceneObject>("B"));
  b->localPosition = {300, 400, 0};
  // The local values are worked out again so the absolute pose stays: x (300 - 100) / 2 = 100, y
  // (400 - 50) / 2 = 175, and local scale 1 / 2, which the parent's 2 brings back to 1.
  b->SetParent(a);
  EXPECT_EQ(b->parent(), a);
  EXPECT_NEAR(b->position().x, 300, 1e-4);
  EXPECT_NEAR(b->position().y, 400, 1e-4);
  EXPECT_NEAR(b->localPosition.x, 100, 1e-4);
  EXPECT_NEAR(b->lossyScale().x, 1, 1e-6);
  // Turning the parent afterwards keeps the child's local values, so its absolute position swings
  // round: (200, 350) turned by 90 degrees is (-350, 200), plus (100, 50) gives (-250, 250).
  a->localRotation = Quat::Euler(0, 0, 90);
  Vec3 p = b->position();
  EXPECT_NEAR(p.x, -250, 1e-3);  // (100, 50) + R90 of 2 * (100, 175)
  EXPECT_NEAR(p.y, 250, 1e-3);
}

TEST_F(EngineTest, EventsCallHandlersInOrderAdded) {
  Event<int> e;
  std::vector<std::string> calls;
  e.Add([&](int v) { calls.push_back("a" + std::to_string(v)); });
  int id = e.Add([&](int v) { calls.push_back("b" + std::to_string(v)); });
  e.Add([&](int v) { calls.push_back("c" + std::to_string(v)); });
  e.Raise(1);
  // Removes the middle handler by its id, which must leave the other two in place and in order.
  e.Remove(id);
  e.Raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "c1", "a2", "c2"}));
}

TEST_F(EngineTest, StopwatchTruncatesToWholeMilliseconds) {
  Stopwatch w;
  EXPECT_EQ(w.ElapsedMilliseconds(), 0);
  w.Start();
  // Clock times are nanoseconds and AdvanceTo takes an absolute time, hence Now() plus a step.
  // 1,999,999 ns is just under 2 ms and must read 1, where rounding would give 2.
  engine_.clock.AdvanceTo(engine_.clock.Now() + 1'999'999);
  EXPECT_EQ(w.ElapsedMilliseconds(), 1);
  engine_.clock.AdvanceTo(engine_.clock.Now() + 1);
  EXPECT_EQ(w.ElapsedMilliseconds(), 2);
  w.Stop();
  // Another 5 ms pass after Stop and must not be counted.
  engine_.clock.AdvanceTo(engine_.clock.Now() + 5'000'000);
  EXPECT_EQ(w.ElapsedMilliseconds(), 2);
  w.Reset();
  EXPECT_EQ(w.ElapsedMilliseconds(), 0);
  EXPECT_FALSE(w.IsRunning());
}

TEST(ResourceKeys, HostileKeysAreRefused) {
  // CheckKey answers with a reason, or with nothing if the key is accepted. These keys have a
  // parent step, a leading or trailing slash, a backslash, or an empty or "." part.
  for (const char* key : {"../etc/passwd", "Sounds/../../x", "/etc/passwd", "Sounds\\error", "", "a//b", "./a", "a/"})
    EXPECT_FALSE(Resources::CheckKey(key).empty()) << key;
  for (const char* key : {"Sounds/error", "WeekPacks/07/Path/background", "color_team_1"})
    EXPECT_TRUE(Resources::CheckKey(key).empty()) << key;
  LogCapture log;
  // The loader applies the same check: a refused key gives a null sprite and a log line, not an
  // exception.
  EXPECT_EQ(Resources::LoadSprite("../secret"), nullptr);
  EXPECT_TRUE(log.Contains("Resource key refused: ../secret"));
}

}  // namespace
}  // namespace brivo
