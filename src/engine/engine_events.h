#pragma once
// What happened in a run, as typed records: tests read these instead of the log's prose,
// which stays for people. Raised where the thing happens, on the current engine; with
// nobody listening, raising one is a single check and builds nothing.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace brivo {

// A scene has loaded and its screen (if any) has been handed its state string.
struct SceneLoadedEvent {
  std::string scene;
  std::string state;
};
// A scene was asked for and could not be built; the scene before it stays.
struct SceneLoadFailedEvent {
  std::string scene;
  std::string reason;
};
// A game of a week has ended; success is a completed game, else the child left it.
struct GameEndedEvent {
  int week = 0;
  int game = 0;
  bool success = false;
};
// A week pack has entered the device whole and checked: week from its name (0 when not
// a week number), the version it was fetched as (0: what the server has), the address.
struct PackInstalledEvent {
  int week = 0;
  uint32_t version = 0;
  std::string source;
};
// A save of a file has been written (ok) or has failed with error.
struct SaveDoneEvent {
  std::string file;
  bool ok = false;
  std::string error;
};

using EngineEvent =
    std::variant<SceneLoadedEvent, SceneLoadFailedEvent, GameEndedEvent, PackInstalledEvent, SaveDoneEvent>;

// One line for people: "scene loaded: Path (state intro)".
std::string DescribeEvent(const EngineEvent& e);

// The current engine's events. Handlers run on the thread that raises (a pack is installed
// on the download worker), so they must be safe to call from any thread.
class EngineEvents {
 public:
  using Handler = std::function<void(const EngineEvent&)>;

  static EngineEvents& Current();
  // The current engine's, when someone listens; null otherwise (and outside any engine).
  static EngineEvents* Listening();

  int Subscribe(Handler h);
  void Unsubscribe(int id);
  // Someone is listening (a handler, or the log at Debug level).
  bool Wanted() const;
  void Publish(const EngineEvent& e);

 private:
  mutable std::mutex mu_;
  std::map<int, Handler> handlers_;
  int next_id_ = 1;
  std::atomic<int> count_{0};
};

// Builds the event only when someone listens: RaiseEvent<SaveDoneEvent>(path, true, "").
template <class E, class... A>
void RaiseEvent(A&&... a) {
  if (EngineEvents* bus = EngineEvents::Listening()) bus->Publish(EngineEvent(E{std::forward<A>(a)...}));
}

// Keeps the current engine's events for as long as it lives, in the order raised.
class EventRecorder {
 public:
  EventRecorder();
  ~EventRecorder();
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;

  std::vector<EngineEvent> All() const;
  template <class E>
  std::vector<E> Of() const {
    std::vector<E> out;
    for (const EngineEvent& e : All())
      if (const E* p = std::get_if<E>(&e)) out.push_back(*p);
    return out;
  }
  void Clear();

 private:
  EngineEvents* bus_;  // a recorder does not outlive its engine
  int id_;
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace brivo
