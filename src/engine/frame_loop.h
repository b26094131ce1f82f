#pragma once
// The frame loop. One frame, in order: input events, Start/Update of the components,
// routines, deferred destroys and scene load, then drawing.
#include <functional>
#include <memory>

#include "engine/ref.h"

namespace brivo {

class EngineContext;
class SceneObject;
struct DesignFit;
struct InputEvent;

// Runs the frames of one engine, on that engine's services.
class FrameLoop {
 public:
  explicit FrameLoop(EngineContext& engine) : engine_(engine) {}
  FrameLoop(const FrameLoop&) = delete;
  FrameLoop& operator=(const FrameLoop&) = delete;

  static FrameLoop& Get();  // the current engine's

  // Runs one frame.
  void Step();
  // Called at the end of each frame to draw (the renderer) or capture.
  std::function<void()> draw;
  // Called at the start of each frame, before its input is handled (the headless
  // script feeds the frame's events here).
  std::function<void()> before_frame;

  bool quit_requested() const { return quit_; }
  void RequestQuit() { quit_ = true; }
  // Tells every component that the app quits (the TCP client closes its connection).
  void NotifyQuit();


 private:
  void HandleInput();
  void PointerDown(const InputEvent& e, const DesignFit& fit);
  void PointerUp(const InputEvent& e, const DesignFit& fit);
  void ExtraPress(const InputEvent& e, const DesignFit& fit);
  void RunComponents();
  EngineContext& engine_;
  Ref<SceneObject> pressed_;
  bool quit_ = false;
};

class Registry;
void RegisterEngineComponents(Registry& r);

}  // namespace brivo
