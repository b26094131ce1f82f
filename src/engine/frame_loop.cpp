/*
 * Runs one engine frame after another: queued input goes to the objects it hits, components start
 * and update, and the frame ends with routines, scene clean-up, sound and drawing. A press picks
 * its target once and keeps it in pressed_, so the release reaches the same object wherever the
 * pointer is by then. Component code may destroy objects at many of these steps, so what must
 * outlast such a call is held through Ref and looked at again afterwards.
 */
#include "engine/frame_loop.h"

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/clock.h"
#include "engine/draw.h"
#include "engine/engine_context.h"
#include "engine/file_writer.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/routine.h"
#include "engine/scene_manager.h"
#include "engine/touch_answer.h"
#include "engine/screen.h"
#include "engine/video_player.h"
#include "engine/widgets.h"

namespace brivo {

FrameLoop& FrameLoop::Get() {
  return EngineContext::Current().frame_loop;
}

void RegisterEngineComponents(Registry& r) {
  r.Register<Image>("");
  r.Register<Text>("");
  r.Register<CanvasGroup>("");
  r.Register<Button>("");
  r.Register<ProgressBar>("");
  r.Register<TextInput>("");
  r.Register<GridLayout>("");
  r.Register<Polyline>("");
  r.Register<Camera>("");
  r.Register<AudioSource>("");
  r.Register<Animator>("");
  r.Register<Animation>("");
  r.Register<VideoPlayer>("");
}

namespace {

// Hands the event to each component of target that takes the pointer, in order, stopping
// if one of them destroys the object. The object afterwards, or null once destroyed.
SceneObject* Deliver(SceneObject* target, void (Component::*handler)(const PointerEvent&), const PointerEvent& pe) {
  Ref<SceneObject> keep(target);
  for (size_t i = 0; i < target->components().size() && keep; i++) {
    Component* c = target->components()[i].get();
    if (c->enabled && c->WantsPointer()) (c->*handler)(pe);
  }
  return keep.get();
}

}  // namespace

void FrameLoop::PointerDown(const InputEvent& e, const DesignFit& fit) {
  Input& in = engine_.input;
  in.SetPointer(e.screen);
  // Also marks the pointer as pressed for the whole frame, so a tap whose release comes in the
  // same batch of events is still seen.
  in.SetHeld(true);
  PointerEvent pe{e.screen, fit.ScreenToDesign(e.screen)};
  SceneObject* target = PickPointerTarget(engine_.scenes, pe.design);
  // Focus goes before the handlers run, so a handler that gives a field the focus keeps it.
  if (!target || !target->GetComponent<TextInput>()) TextInput::ClearFocus();
  pressed_ = target;
  if (target) target = Deliver(target, &Component::OnPointerDown, pe);
  // target is null here when nothing was hit or when a handler destroyed the object.
  TouchAnswer::Of(engine_).Pressed(target);
}

void FrameLoop::PointerUp(const InputEvent& e, const DesignFit& fit) {
  Input& in = engine_.input;
  in.SetPointer(e.screen);
  in.SetHeld(false);
  PointerEvent pe{e.screen, fit.ScreenToDesign(e.screen)};
  SceneObject* target = pressed_.get();
  // Cleared before the handlers run, so one press gets at most one release. The target is not
  // picked again from the release position.
  pressed_ = nullptr;
  TouchAnswer::Of(engine_).Released();
  if (target) Deliver(target, &Component::OnPointerUp, pe);
}

// Leaves pressed_ and the Input state alone, so the release of the held pointer still goes to its
// own object.
void FrameLoop::ExtraPress(const InputEvent& e, const DesignFit& fit) {
  PointerEvent pe{e.screen, fit.ScreenToDesign(e.screen)};
  SceneObject* target = PickPointerTarget(engine_.scenes, pe.design);
  if (!target) return;
  target = Deliver(target, &Component::OnExtraPress, pe);
  if (target && !TouchAnswer::Of(engine_).Wobbling(*target)) TouchAnswer::Of(engine_).Pressed(target);
}

void FrameLoop::HandleInput() {
  Input& in = engine_.input;
  // Taken once, so every event of the frame is mapped to design space by the same fit.
  DesignFit fit = Screen::Fit();
  // The queue has been emptied by now: an event pushed while these are handled waits for the next
  // frame.
  for (auto& e : in.BeginFrame()) {
    switch (e.type) {
      case InputEvent::Type::PointerDown: PointerDown(e, fit); break;
      case InputEvent::Type::PointerMove: in.SetPointer(e.screen); break;
      case InputEvent::Type::PointerUp: PointerUp(e, fit); break;
      case InputEvent::Type::ExtraPress: ExtraPress(e, fit); break;
      case InputEvent::Type::Key: in.AddKeyDown(e.text); break;
      case InputEvent::Type::Text:
        if (auto* f = TextInput::Focused()) f->Type(e.text);
        break;
      case InputEvent::Type::Backspace:
        if (auto* f = TextInput::Focused()) f->Backspace();
        break;
      case InputEvent::Type::Gyro: in.SetAttitude(e.attitude); break;
      // Only sets the flag; the remaining events and the rest of the frame still run.
      case InputEvent::Type::Quit: quit_ = true; break;
    }
  }
}

void FrameLoop::RunComponents() {
  // Snapshot in tree order: what a component adds or destroys this frame takes effect
  // in the next one, and a component destroyed mid-frame is skipped.
  std::vector<Ref<Component>> list;
  // An inactive object or one about to be destroyed leaves out its whole subtree, while a disabled
  // component leaves out only itself.
  struct Collect {
    static void Go(SceneObject* o, std::vector<Ref<Component>>& out) {
      if (!o->activeSelf() || o->destroy_pending()) return;
      for (auto& c : o->components())
        if (c->enabled) out.emplace_back(c.get());
      for (auto& ch : o->children()) Go(ch.get(), out);
    }
  };
  engine_.scenes.ForEachRoot([&](SceneObject* r) { Collect::Go(r, list); });
  // Three separate passes, so the Start calls due this frame are over before the first Update, and
  // OnGUI sees the result of every Update. A component switched off by an earlier Start is passed
  // over and starts in a later frame.
  for (auto& r : list) {
    Component* c = r.get();
    if (c && !c->started_ && c->awoken_ && c->IsActiveAndEnabled()) {
      c->started_ = true;
      c->Start();
    }
  }
  for (auto& r : list) {
    Component* c = r.get();
    // started_ matters here: a component switched off at its turn in the first pass and on again
    // by a later Start is active but has not started.
    if (c && c->started_ && c->IsActiveAndEnabled()) c->Update();
  }
  for (auto& r : list) {
    Component* c = r.get();
    if (c && c->started_ && c->IsActiveAndEnabled()) c->OnGUI();
  }
}

void FrameLoop::Step() {
  engine_.clock.BeginFrame();
  if (FileWriter* w = engine_.file_writer.get()) w->ReportFailures();
  if (before_frame) before_frame();
  TouchAnswer::Of(engine_).BeginFrame();
  HandleInput();
  // After the input, so an Update reads this frame's keys and pointer, and before the routines,
  // which see what the updates did.
  RunComponents();
  engine_.routines.ResumeDue();
  engine_.scenes.EndOfFrame();
  engine_.mixer->Update();
  if (draw) draw();
}

// Neither reads nor sets quit_: whoever runs the loop has to call this.
void FrameLoop::NotifyQuit() {
  engine_.scenes.ForEachRoot([](SceneObject* r) {
    for (Component* c : r->GetComponentsInChildren<Component>(true)) c->OnApplicationQuit();
  });
}

}  // namespace brivo
