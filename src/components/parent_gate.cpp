/*
 * Builds the gate overlay, passes its touches to ParentGateTask and closes it once the task is
 * decided. Open wires the buttons to TouchSlot and Abandon, which hand a decided outcome to
 * Finish; that removes the overlay, runs the callbacks and updates the lock. The current gate, the
 * failure count and the lock time sit in an engine service, so they outlive a single gate.
 * finished_ keeps late touches from ending the same gate twice.
 */
#include "components/parent_gate.h"

#include "components/ui_build.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/engine_context.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"
#include "platform/widgets.h"

namespace brivo {
namespace {

// One per engine. failures counts wrong tries since the last pass, lock or reset; locked_until is
// a clock time in seconds, and a negative value means no lock was set.
struct GateState {
  ParentGate* current = nullptr;
  int failures = 0;
  double locked_until = -1;
};
GateState& State(EngineContext& engine) { return engine.Service<GateState>(); }

constexpr Vec2 kPadOrigin{760, 600};  // centre of the top-left pad key
constexpr float kKeyStep = 200;
constexpr float kKeySize = 176;

}  // namespace

ParentGate* ParentGate::Current(EngineContext& engine) { return State(engine).current; }

bool ParentGate::Locked(EngineContext& engine) {
  double until = State(engine).locked_until;
  // The lock lapses by itself: set at second 100, it holds until just before 160, and the stale
  // time needs no clearing.
  return until >= 0 && engine.clock.NowSeconds() < until;
}

void ParentGate::ResetLock(EngineContext& engine) {
  State(engine).failures = 0;
  State(engine).locked_until = -1;
}

ParentGate* ParentGate::Open(EngineContext& engine, std::function<void()> on_pass, const std::string& purpose,
                             std::function<void()> on_close) {
  Scene* scene = engine.scenes.ActiveScene();
  // A missing active scene is refused too, since the overlay needs one to be added to.
  if (!scene || State(engine).current) return nullptr;
  if (Locked(engine)) {
    Log::Info("Parent gate locked after failed tries: ", purpose);
    return nullptr;
  }
  auto root = std::make_unique<SceneObject>("ParentGate");
  root->pivot = {0, 0};
  root->size = {1920, 1080};
  auto* gate = root->AddComponent<ParentGate>();
  gate->on_pass = std::move(on_pass);
  gate->on_close = std::move(on_close);
  gate->purpose = purpose;
  // The task must begin before the cells and keys are built, because their texts are read from it.
  gate->task.Begin(engine.random);
  root->AddComponent<AudioSource>();

  // Dimmed screen: a touch on it gives up the gate.
  SceneObject* shade = ui::Box(root.get(), "Shade", {960, 540}, {1920, 1080});
  ui::AddImage(shade, "", Color{0, 0, 0, 0.78f});
  ui::AddButton(shade, [gate] { gate->Abandon(); });

  SceneObject* panel = ui::Box(root.get(), "Panel", {960, 520}, {900, 1000});
  ui::AddImage(panel, "UI/panel");
  ui::IconButton(panel, "ButtonClose", {390, 440}, 110, "UI/Buttons/close", [gate] { gate->Abandon(); });

  // The asked numbers, big; each turns green once touched.
  for (int i = 0; i < ParentGateTask::kAsked; i++) {
    // ShowStep finds the cells again by these names, "Asked1" to "Asked3", and by their "Digit"
    // child.
    SceneObject* cell = ui::Box(root.get(), "Asked" + std::to_string(i + 1), {760 + 200.0f * i, 870}, {170, 170});
    ui::AddImage(cell, "UI/ring", Color{1, 1, 1, 1});
    SceneObject* digit = ui::Box(cell, "Digit", {0, 0}, {170, 170});
    ui::AddText(digit, std::to_string(gate->task.Asked(i)), 120, Color{0.85f, 0.2f, 0.15f, 1});
  }
  for (int slot = 0; slot < ParentGateTask::kPadSize; slot++) {
    // Slots run left to right, then down: slot 5 is column 2, row 1, so its centre is (1160, 400).
    Vec2 pos{kPadOrigin.x + kKeyStep * static_cast<float>(slot % 3), kPadOrigin.y - kKeyStep * static_cast<float>(slot / 3)};
    SceneObject* key = ui::Box(root.get(), "Key" + std::to_string(slot + 1), pos, {kKeySize, kKeySize});
    ui::AddImage(key, "UI/tile_frame");
    ui::AddButton(key, [gate, slot] { gate->TouchSlot(slot); });
    SceneObject* digit = ui::Box(key, "Digit", {0, 0}, {kKeySize, kKeySize});
    ui::AddText(digit, std::to_string(gate->task.NumberAt(slot)), 110);
  }

  // The scene takes ownership here; only the raw pointer is usable afterwards.
  SceneObject* raw = scene->AddRoot(std::move(root));
  if (scene->live()) scene->engine().scenes.Awaken(raw);
  State(engine).current = gate;
  std::string asked;
  for (int i = 0; i < ParentGateTask::kAsked; i++) asked += (i ? " " : "") + std::to_string(gate->task.Asked(i));
  std::string pad;
  for (int i = 0; i < ParentGateTask::kPadSize; i++) pad += (i ? " " : "") + std::to_string(gate->task.NumberAt(i));
  // The pad goes to the log so that headless scripts can play the grown-up.
  Log::Info("Parent gate open: ", purpose, " asks ", asked, " pad ", pad);
  gate->StartRoutine(gate->Speak(), "ParentGate.Speak");
  return gate;
}

Routine ParentGate::Speak() {
  auto* source = object().GetComponent<AudioSource>();
  // Speaks the asked numbers in order, each taking at least 0.55 s because of the two waits.
  // Touches are not held back meanwhile.
  for (int i = 0; i < ParentGateTask::kAsked && source; i++) {
    auto clip = Resources::LoadAudio("Gate/number_" + std::to_string(task.Asked(i)));
    if (!clip) co_return;  // a build without the spoken numbers shows them only
    source->clip = clip;
    source->Play();
    co_await WaitSeconds(0.2);
    while (source->isPlaying()) co_await NextFrame();
    co_await WaitSeconds(0.35);
  }
}

void ParentGate::TouchSlot(int slot) {
  if (finished_) return;
  auto outcome = task.TouchSlot(slot);
  if (outcome == ParentGateTask::Outcome::Pending) {
    ShowStep();
    return;
  }
  Finish(outcome);
}

void ParentGate::Abandon() {
  if (finished_) return;
  Finish(task.TouchOutside());
}

void ParentGate::ShowStep() {
  // Repaints every finished digit on each call, so repeating it does no harm. The last digit is
  // never painted, as the touch that completes the task goes to Finish instead.
  for (int i = 0; i < task.Step(); i++)
    if (SceneObject* cell = object().Find("Asked" + std::to_string(i + 1)))
      if (SceneObject* digit = cell->Find("Digit"))
        if (auto* t = digit->GetComponent<Text>()) t->color = Color{0.2f, 0.7f, 0.3f, 1};
}

void ParentGate::Finish(ParentGateTask::Outcome outcome) {
  finished_ = true;
  // Cleared before the callbacks run, so that either of them can open another gate.
  if (State(engine()).current == this) State(engine()).current = nullptr;
  // The rest of this method still uses engine(), on_pass and purpose, so it relies on Destroy
  // leaving this component alive until the method returns.
  engine().scenes.Destroy(&object());
  // The callback is moved into a local first, so it runs from there and not from the member.
  if (auto close = std::move(on_close)) close();
  GateState& state = State(engine());
  if (outcome == ParentGateTask::Outcome::Passed) {
    state.failures = 0;
    Log::Info("Parent gate passed: ", purpose);
    auto pass = std::move(on_pass);
    if (pass) pass();
    return;
  }
  if (outcome == ParentGateTask::Outcome::Failed) {
    Log::Info("Parent gate failed: ", purpose);
    // The third failure starts the lock and clears the count, so three new tries are available
    // once it lapses.
    if (++state.failures >= kFailuresBeforeLock) {
      state.failures = 0;
      state.locked_until = engine().clock.NowSeconds() + kLockSeconds;
    }
  } else {
    // Giving up leaves the count alone: two failures, a close and another failure still lock the
    // gate.
    Log::Info("Parent gate closed: ", purpose);
  }
}

void ParentGate::OnDestroy() {
  // Covers a gate that is destroyed without Finish. The comparison spares a newer gate opened from
  // one of Finish's callbacks.
  if (State(engine()).current == this) State(engine()).current = nullptr;
}

}  // namespace brivo
