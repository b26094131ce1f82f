/*
 * Carries typed events from where they are raised to the handlers of the current engine. A raiser
 * first asks Listening, which gives null when there is neither a handler nor debug logging;
 * Publish then logs the event at debug level and calls the handlers in the order they subscribed.
 * EventRecorder is one such handler, which keeps what it receives.
 */
#include "engine/engine_events.h"

#include "engine/engine_context.h"
#include "engine/log.h"

namespace brivo {

namespace {
struct Describer {
  std::string operator()(const SceneLoadedEvent& e) const {
    return Cat("scene loaded: ", e.scene, " (state ", e.state.empty() ? "none" : e.state, ")");
  }
  std::string operator()(const SceneLoadFailedEvent& e) const {
    return Cat("scene not loaded: ", e.scene, " (", e.reason, ")");
  }
  std::string operator()(const GameEndedEvent& e) const {
    return Cat("game ended: week ", e.week, ", game ", e.game, e.success ? ", completed" : ", left");
  }
  std::string operator()(const PackInstalledEvent& e) const {
    return Cat("pack installed: week ", e.week, ", version ", e.version, ", from ", e.source);
  }
  std::string operator()(const SaveDoneEvent& e) const {
    return e.ok ? Cat("save done: ", e.file) : Cat("save failed: ", e.file, " (", e.error, ")");
  }
};
}  // namespace

std::string DescribeEvent(const EngineEvent& e) { return std::visit(Describer{}, e); }

EngineEvents& EngineEvents::Current() { return *EngineContext::Current().events; }

EngineEvents* EngineEvents::Listening() {
  // CurrentOrNull, not Current, so that raising an event does not itself make the process-wide
  // engine.
  EngineContext* engine = EngineContext::CurrentOrNull();
  if (!engine) return nullptr;  // tools that make no engine: nobody can listen
  EngineEvents& bus = *engine->events;
  return bus.Wanted() ? &bus : nullptr;
}

int EngineEvents::Subscribe(Handler h) {
  std::lock_guard lock(mu_);
  int id = next_id_++;
  handlers_.emplace(id, std::move(h));
  // Kept beside the map so that Wanted can check for handlers without taking the lock.
  count_ = static_cast<int>(handlers_.size());
  return id;
}

void EngineEvents::Unsubscribe(int id) {
  std::lock_guard lock(mu_);
  handlers_.erase(id);
  count_ = static_cast<int>(handlers_.size());
}

bool EngineEvents::Wanted() const { return count_.load() > 0 || Log::DebugOn(); }

void EngineEvents::Publish(const EngineEvent& e) {
  if (Log::DebugOn()) Log::Debug("Event: ", DescribeEvent(e));
  std::vector<Handler> copy;
  {
    std::lock_guard lock(mu_);
    // A handler copied here can still be called after Unsubscribe has returned on another thread.
    for (auto& [id, h] : handlers_) copy.push_back(h);
  }
  // Outside the lock: a handler may subscribe, or raise another event.
  for (auto& h : copy) h(e);
}

struct EventRecorder::State {
  std::mutex mu;
  std::vector<EngineEvent> events;
};

EventRecorder::EventRecorder() : bus_(&EngineEvents::Current()), state_(std::make_shared<State>()) {
  // The handler shares the state and does not hold the recorder, so a copy of it still running in
  // Publish has a live state to write to after the recorder is gone.
  auto st = state_;
  id_ = bus_->Subscribe([st](const EngineEvent& e) {
    std::lock_guard lock(st->mu);
    st->events.push_back(e);
  });
}

EventRecorder::~EventRecorder() { bus_->Unsubscribe(id_); }

std::vector<EngineEvent> EventRecorder::All() const {
  std::lock_guard lock(state_->mu);
  return state_->events;
}

void EventRecorder::Clear() {
  std::lock_guard lock(state_->mu);
  state_->events.clear();
}

}  // namespace brivo
