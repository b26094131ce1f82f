#pragma once
// The engine's services for one run. The app's run and each test own one, so nothing of
// one run is left over for the next. Engine code reaches the context it belongs to: an
// object its scene's (Component::engine()), a routine its scheduler's clock, a mixer or
// backend the context or clock it was made with. What remains reached through Current()
// is the game's static face (Time, Resources, Screen, Input::Get(), Routines(), Mixer(),
// the manager's settings), for code that runs inside one engine's frame.
#include <memory>
#include <mutex>
#include <typeinfo>
#include <vector>

#include "engine/audio.h"
#include "engine/clock.h"
#include "engine/engine_events.h"
#include "engine/engine_service.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/routine.h"
#include "engine/scene_manager.h"
#include "engine/screen.h"

namespace brivo {

class EngineContext {
  // Declared first: the context is current before its services are built and stays so
  // until the last of them is gone, since their constructors and destructors reach it.
  class Install {
   public:
    explicit Install(EngineContext* c);
    ~Install();
    EngineContext* previous() const { return previous_; }
    Install(const Install&) = delete;
    Install& operator=(const Install&) = delete;

   private:
    EngineContext* previous_;
  };
  Install install_;

 public:
  // Next after install_, so they outlast every other service, which may log and save as it
  // goes: the run's log (sinks, file, error count), its data folder and fault hook, and
  // the save writer (null: saves are written on the caller's thread).
  std::shared_ptr<LogState> log_state;
  std::shared_ptr<EngineEvents> events = std::make_shared<EngineEvents>();  // outlives the writer's last saves
  std::shared_ptr<FilesState> files_state = NewFilesState();
  std::shared_ptr<FileWriter> file_writer;

  // Becomes the current context until it is destroyed (contexts nest).
  EngineContext();
  ~EngineContext();
  EngineContext(const EngineContext&) = delete;
  EngineContext& operator=(const EngineContext&) = delete;

  // The latest context alive; a process-wide one for code that runs without its own.
  static EngineContext& Current();
  // The latest context alive, or null: for what must not make the process-wide one.
  static EngineContext* CurrentOrNull();

  Clock clock;
  ScreenSize screen;
  RandomSource random{1};  // the same shuffles on every headless run
  Registry registry;
  std::unique_ptr<AudioMixer> mixer = std::make_unique<RecordingMixer>(clock);
  Input input;
  RoutineScheduler routines{clock};
  SceneManager scenes;
  FrameLoop frame_loop{*this};

  // A service private to one file or owned by another layer (resource cache, decoders,
  // backend, week assets): made on first use, gone with the context, after its scenes.
  // Worker threads may look one up (a picture decoded off the main thread).
  template <class T>
  T& Service() {
    return *static_cast<T*>(FindOrMake(typeid(T), &detail::Make<T>));
  }
  void* FindOrMake(const std::type_info& type, detail::MakeService make);

 private:
  struct ProcessWide {};
  explicit EngineContext(ProcessWide);

  struct Slot {
    const std::type_info* type;
    std::shared_ptr<void> object;
  };
  std::mutex services_mu_;
  std::vector<Slot> services_;
};

}  // namespace brivo
