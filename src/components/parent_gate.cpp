/*
 * Puts a number-pad task between the user and an action, and shows a countdown instead while too
 * many failed tries keep it locked. Open() builds the fixed frame and fills content_ with one of
 * the two views; Update() replaces the countdown with the task when the lock runs out. Key touches
 * go to the task object, which decides the outcome, and Finish() is where closing, callbacks and
 * the count of tries come together. GateState holds the one open gate per engine.
 */
#include "components/parent_gate.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "components/ui_build.h"
#include "engine/audio.h"
#include "engine/clock.h"
#include "engine/engine_context.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/scene_manager.h"
#include "engine/widgets.h"

namespace brivo {
namespace {

struct GateState {
  ParentGate* current = nullptr;
};
GateState& State(EngineContext& engine) { return engine.Service<GateState>(); }

// The panel and its pad, in design space: keys of 160 with 24 between them, 1 to 9 in
// three rows and 0 below the 8.
constexpr Vec2 kPanelCentre{960, 540};
// The panel spans x 440 to 1480 and y 10 to 1070, with y growing upwards.
constexpr Vec2 kPanelSize{1040, 1060};
constexpr Vec2 kCloseCentre{1400, 1000};
constexpr float kCloseSize = 110;
constexpr Vec2 kFirstKey{776, 730};
// Key size plus gap, 160 + 24. The three columns lie at x 776, 960 and 1144, centred on the panel.
constexpr float kKeyStep = 184;
constexpr float kKeySize = 160;
constexpr Color kInk{0.23f, 0.16f, 0.13f, 1};

bool Inside(Vec2 p, Vec2 centre, Vec2 size) {
  return std::fabs(p.x - centre.x) <= size.x / 2 && std::fabs(p.y - centre.y) <= size.y / 2;
}

std::string MinutesSeconds(double seconds) {
  // Rounded up, so the text does not read 0:00 while time is left: 59.2 s shows as 1:00 and 61.2 s
  // as 1:02.
  int s = static_cast<int>(std::ceil(seconds));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d:%02d", s / 60, s % 60);
  return buf;
}

}  // namespace

// Slots run left to right and top to bottom. Slot 4 is at (960, 546), and slot 9, the zero, is at
// (960, 178), one step below slot 7.
Vec2 ParentGate::KeyCentre(int slot) {
  if (slot == 9) return {kFirstKey.x + kKeyStep, kFirstKey.y - 3 * kKeyStep};
  return {kFirstKey.x + kKeyStep * static_cast<float>(slot % 3), kFirstKey.y - kKeyStep * static_cast<float>(slot / 3)};
}

int ParentGate::HitAt(Vec2 p) {
  // Tested before the panel because the close button lies inside the panel's area and would
  // otherwise count as a touch on it.
  if (Inside(p, kCloseCentre, {kCloseSize, kCloseSize})) return kLeaves;
  if (!Inside(p, kPanelCentre, kPanelSize)) return kLeaves;
  for (int slot = 0; slot < ParentGateTask::kPadSize; slot++)
    if (Inside(p, KeyCentre(slot), {kKeySize, kKeySize})) return slot;
  return kOnPanel;
}

ParentGate* ParentGate::Current(EngineContext& engine) { return State(engine).current; }

bool ParentGate::Locked(EngineContext& engine) { return parent_gate_lock::SecondsLeft(engine) > 0; }

void ParentGate::ResetLock(EngineContext& engine) { parent_gate_lock::Reset(engine); }

// Returns null, and calls neither callback, when there is no active scene or a gate is already
// open. A caller that waits for on_close must check the result.
ParentGate* ParentGate::Open(EngineContext& engine, std::function<void()> on_pass, const std::string& purpose,
                             std::function<void()> on_close) {
  Scene* scene = engine.scenes.ActiveScene();
  if (!scene || State(engine).current) return nullptr;
  auto root = std::make_unique<SceneObject>("ParentGate");
  root->pivot = {0, 0};
  root->size = {1920, 1080};
  auto* gate = root->AddComponent<ParentGate>();
  gate->on_pass = std::move(on_pass);
  gate->on_close = std::move(on_close);
  gate->purpose = purpose;
  root->AddComponent<AudioSource>();

  // Dimmed screen: a touch on it gives up the gate.
  SceneObject* shade = ui::Box(root.get(), "Shade", {960, 540}, {1920, 1080});
  ui::AddImage(shade, "", Color{0, 0, 0, 0.78f});
  // The handler holds a plain pointer to the gate, which sits on the root that this button also
  // belongs to.
  ui::AddButton(shade, [gate] { gate->Abandon(); });
  SceneObject* panel = ui::Box(root.get(), "Panel", kPanelCentre, kPanelSize);
  ui::AddImage(panel, "UI/panel");
  // A box of its own, so that Update() can throw away one view and build the other while the
  // shade, panel and close button stay.
  gate->content_ = ui::Box(root.get(), "Content", {0, 0}, {0, 0});
  ui::IconButton(root.get(), "ButtonClose", kCloseCentre, kCloseSize, "UI/Buttons/close", [gate] { gate->Abandon(); });

  SceneObject* raw = scene->AddRoot(std::move(root));
  State(engine).current = gate;
  // Tries used up by a run that ended with the gate open lock it now.
  if (parent_gate_lock::SecondsLeft(engine) > 0 || parent_gate_lock::EndFailedTry(engine)) {
    Log::Info("Parent gate locked after failed tries: ", purpose);
    gate->BuildLock();
  } else {
    gate->BuildTask();
  }
  // Done last, when the chosen view is already in the tree and is awakened along with the rest.
  if (scene->live()) scene->engine().scenes.Awaken(raw);
  return gate;
}

void ParentGate::BuildTask() {
  locked_view_ = false;
  task.Begin(engine().random);
  // Counted when the task appears, not when it fails, so a run that ends with the gate still open
  // has used up a try.
  parent_gate_lock::CountTry(engine());
  SceneObject* words = ui::Box(content_, "Instruction", {935, 965}, {820, 150});
  ui::AddText(words, task.Instruction(), 46, kInk);
  for (int i = 0; i < ParentGateTask::kAsked; i++) {
    // The names matter: ShowStep() finds these dots as Step1, Step2 and so on, and TouchSlot()
    // finds a wrong key by its digit.
    SceneObject* dot = ui::Box(content_, "Step" + std::to_string(i + 1), {820 + 70.0f * i, 860}, {50, 50});
    ui::AddImage(dot, "WeekSelection/progress_off");
  }
  for (int slot = 0; slot < ParentGateTask::kPadSize; slot++) {
    SceneObject* key = ui::Box(content_, "Key" + std::to_string(ParentGateTask::DigitAt(slot)), KeyCentre(slot), {kKeySize, kKeySize});
    ui::AddImage(key, "UI/tile_frame");
    ui::AddButton(key, [this, slot] { TouchSlot(slot); });
    SceneObject* digit = ui::Box(key, "Digit", {0, 0}, {kKeySize, kKeySize});
    ui::AddText(digit, std::to_string(ParentGateTask::DigitAt(slot)), 100, kInk);
  }
  // The passing touches go to the log only, so that headless scripts can play the grown-up.
  std::string touches;
  for (int i = 0; i < ParentGateTask::kAsked; i++) {
    Vec2 c = KeyCentre(ParentGateTask::SlotOf(task.Asked(i)));
    touches += (i ? " " : "") + std::to_string(static_cast<int>(c.x)) + "," + std::to_string(static_cast<int>(c.y));
  }
  Log::Info("Parent gate open: ", purpose, "; touches ", touches);
}

void ParentGate::BuildLock() {
  locked_view_ = true;
  // A clock face whose marks go out one by one, the time left in the middle.
  SceneObject* face = ui::Box(content_, "LockClock", {960, 640}, {420, 420});
  ui::AddImage(face, "UI/ring", Color{0.95f, 0.6f, 0.15f, 1});
  for (int i = 0; i < kClockMarks; i++) {
    // Sine for x and cosine for y put the first mark at twelve o'clock and the following ones
    // clockwise.
    double a = 2 * std::numbers::pi * i / kClockMarks;
    Vec2 at{static_cast<float>(150 * std::sin(a)), static_cast<float>(150 * std::cos(a))};
    ui::AddImage(ui::Box(face, "Mark" + std::to_string(i + 1), at, {52, 52}), "WeekSelection/progress_on");
  }
  ui::AddText(ui::Box(face, "TimeLeft", {0, 0}, {260, 120}), "", 84, kInk);
  ui::AddText(ui::Box(content_, "LockText", {960, 300}, {860, 140}), "MUITAS TENTATIVAS. ESPERE O RELÓGIO ACABAR.", 44, kInk);
  // Fills in the time and the marks now, since the text was created empty.
  ShowLock(parent_gate_lock::SecondsLeft(engine()));
}

void ParentGate::ShowLock(double left) {
  SceneObject* face = content_->Find("LockClock");
  if (!face) return;
  if (auto* t = face->Find("TimeLeft")->GetComponent<Text>()) t->text = MinutesSeconds(left);
  // Marks go out clockwise from twelve as the time runs down.
  int lit = static_cast<int>(std::ceil(left / parent_gate_lock::kLockSeconds * kClockMarks));
  for (int i = 0; i < kClockMarks; i++)
    if (SceneObject* m = face->Find("Mark" + std::to_string(i + 1)))
      m->SetActive(i >= kClockMarks - lit);
}

void ParentGate::Update() {
  if (!locked_view_ || finished_) return;
  double left = parent_gate_lock::SecondsLeft(engine());
  if (left > 0) {
    ShowLock(left);
    parent_gate_lock::Remember(engine());
    return;
  }
  // The lock ran out while the grown-up waited: the task takes its place.
  engine().scenes.Destroy(content_);
  // content_ must point to the new box before BuildTask(), which adds its widgets there.
  // BuildTask() also clears locked_view_, so this swap happens once, and it counts a new try.
  content_ = ui::Box(&object(), "Content", {0, 0}, {0, 0});
  BuildTask();
  engine().scenes.Awaken(content_);
}

void ParentGate::TouchSlot(int slot) {
  if (finished_ || locked_view_) return;
  auto outcome = task.TouchSlot(slot);
  if (outcome == ParentGateTask::Outcome::Pending) {
    ShowStep();
    return;
  }
  if (outcome == ParentGateTask::Outcome::Failed) {
    // The wrong key shows red for a moment, with the error sound, then the gate goes.
    finished_ = true;
    if (SceneObject* key = content_->Find("Key" + std::to_string(ParentGateTask::DigitAt(slot))))
      key->GetComponent<Image>()->color = Color{0.95f, 0.3f, 0.25f, 1};
    StartRoutine(RefuseThenClose(), "ParentGate.Refuse");
    return;
  }
  Finish(outcome);
}

// Calls Finish() directly, because Abandon() would return at once with finished_ already set. A
// missing source or clip only leaves out the sound; the wait is the same.
Routine ParentGate::RefuseThenClose() {
  if (auto* source = object().GetComponent<AudioSource>())
    if (auto clip = Resources::LoadAudio("Sounds/error")) {
      source->clip = clip;
      source->Play();
    }
  co_await WaitSeconds(0.6);
  Finish(ParentGateTask::Outcome::Failed);
}

void ParentGate::Abandon() {
  if (finished_) return;
  // In the lock view there is no running task to ask, so the outcome is given directly; otherwise
  // the task names it.
  Finish(locked_view_ ? ParentGateTask::Outcome::Abandoned : task.TouchOutside());
}

void ParentGate::ShowStep() {
  // Lights the dots from the first each time, so it needs no memory of which ones are already on.
  for (int i = 0; i < task.Step(); i++)
    if (SceneObject* dot = content_->Find("Step" + std::to_string(i + 1)))
      dot->GetComponent<Image>()->sprite = Resources::LoadSprite("WeekSelection/progress_on");
}

void ParentGate::Finish(ParentGateTask::Outcome outcome) {
  // Read before the callbacks and kept for the end: closing the lock view is not a failed try and
  // must not be counted as one.
  bool was_locked = locked_view_;
  finished_ = true;
  // Cleared before the callbacks run, so either of them may open another gate.
  if (State(engine()).current == this) State(engine()).current = nullptr;
  engine().scenes.Destroy(&object());
  // Runs for passed, failed and abandoned gates alike, and before on_pass. Moving it into a local
  // keeps the function alive for the call and prevents a second run.
  if (auto close = std::move(on_close)) close();
  if (outcome == ParentGateTask::Outcome::Passed) {
    parent_gate_lock::Passed(engine());
    Log::Info("Parent gate passed: ", purpose);
    auto pass = std::move(on_pass);
    if (pass) pass();
    return;
  }
  if (was_locked) {
    Log::Info("Parent gate closed: ", purpose);
    return;
  }
  Log::Info(outcome == ParentGateTask::Outcome::Failed ? "Parent gate failed: " : "Parent gate closed: ", purpose);
  // Giving up the task is settled the same way as a wrong key, so closing the panel does not save
  // a try.
  if (parent_gate_lock::EndFailedTry(engine())) Log::Info("Parent gate locked for ", parent_gate_lock::kLockSeconds, " s");
}

// Covers a gate destroyed without Finish(), which would otherwise leave a dangling pointer and
// block Open(). The comparison keeps an old gate from clearing a newer one opened by its
// callbacks.
void ParentGate::OnDestroy() {
  if (State(engine()).current == this) State(engine()).current = nullptr;
}

}  // namespace brivo
