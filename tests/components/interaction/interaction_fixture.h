/*
 * Gives the interaction tests a scene, pointer events that each run a frame, and a log of the
 * callbacks that come out. A test queues input, Step() lets the engine handle it, and
 * RecordingGame stamps each callback with the clock's frame number, so tests can check order and
 * timing. A derived fixture must call InteractionTest::SetUp() before it adds objects, and a test
 * may call SetUp() again to start over with a new scene.
 */
#pragma once
// A fresh engine per test on the virtual clock, a 1920 x 1080 screen (screen pixels are
// design units), the component registry, a recording screen, and scripted pointer input.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "components/interaction/register_interaction.h"
#include "components/reading/register_reading.h"
#include "core/register.h"
#include "core/sprite_game.h"
#include "engine/clock.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/scene_manager.h"
#include "engine/screen.h"
#include "engine/engine_context.h"
#include "support/engine_fixture.h"

namespace brivo::test {

// A screen that writes down every item callback with the frame it came in.
class RecordingGame : public ComponentOf<RecordingGame, SpriteGame> {
 public:
  static constexpr const char* kTypeName = "RecordingGame";
  struct Call {
    std::string what;
    // For "landed" these are the moving and the target id, for "touched" the object and the group
    // id; the other callbacks use only a.
    int a = 0, b = 0;
    int64_t frame = 0;
    SceneObject* object = nullptr;
  };
  std::vector<Call> calls;

  void OnObjectLandedOnTarget(int moving_id, int target_id) override { Add("landed", moving_id, target_id); }
  void OnObjectTouched(SceneObject* target, int object_id, int group_id) override {
    Add("touched", object_id, group_id);
    // Add() has just appended the entry, so back() is this touch.
    calls.back().object = target;
  }
  void OnObjectDragStarted(int id) override { Add("drag_started", id); }
  void OnObjectDragStopped(int id) override { Add("drag_stopped", id); }
  void OnObjectFlipStarted(int id) override { Add("flip_started", id); }
  void OnObjectFlipStopped(int id) override { Add("flip_stopped", id); }

  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (auto& c : calls) out.push_back(c.what);
    return out;
  }
  // Returns the first match, or null. The pointer leads into the vector, so another callback or a
  // clear() can make it dangle.
  const Call* Find(const std::string& what) const {
    for (auto& c : calls)
      if (c.what == what) return &c;
    return nullptr;
  }

 private:
  void Add(const char* what, int a, int b = 0) { calls.push_back({what, a, b, engine().clock.Frame(), nullptr}); }
};

// A resource root of its own for one test, removed with it.
class TempRoot {
 public:
  TempRoot() {
    static int counter = 0;
    // The process id keeps parallel test runs apart, and the counter keeps roots within one
    // process apart.
    path_ = std::filesystem::temp_directory_path() /
            ("brivo_interaction_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~TempRoot() {
    std::error_code ec;
    // The error_code form does not throw on file system errors, which would end the program if it
    // escaped a destructor.
    std::filesystem::remove_all(path_, ec);
  }
  // A copy would remove the same directory a second time, while the other object still used it.
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;
  void Write(const std::string& relative, const std::string& content) const {
    std::filesystem::path p = path_ / relative;
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the content is written out
    // before Write() returns.
    std::ofstream(p, std::ios::binary) << content;
  }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

class InteractionTest : public EngineFixture {
 protected:
  void SetUp() override {
    RegisterCoreComponents(engine_.registry);
    RegisterReadingComponents(engine_.registry);
    RegisterInteractionComponents(engine_.registry);
    Screen::SetSize(1920, 1080);
    scene_ = &NewScene("T");
  }

  // The scene owns the object; the returned pointer is only borrowed.
  SceneObject* Root(const std::string& name) { return scene_->AddRoot(std::make_unique<SceneObject>(name)); }

  // Queues an event without running a frame, unlike Press, MoveTo and Release below.
  void Push(InputEvent::Type type, Vec2 at) { engine_.input.Push({type, at, {}, {}}); }
  void Press(Vec2 at) {
    Push(InputEvent::Type::PointerDown, at);
    Step();
  }
  void MoveTo(Vec2 at) {
    Push(InputEvent::Type::PointerMove, at);
    Step();
  }
  void Release(Vec2 at) {
    Push(InputEvent::Type::PointerUp, at);
    Step();
  }
  Scene* scene_ = nullptr;
};

}  // namespace brivo::test
