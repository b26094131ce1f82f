#include "engine/engine_context.h"

#include <atomic>

namespace brivo {

namespace {
// Atomic: worker threads (decoders, the save writer) may reach a service while a test
// swaps contexts on the main thread.
std::atomic<EngineContext*> g_current{nullptr};
}  // namespace

EngineContext::Install::Install(EngineContext* c) : previous_(g_current.exchange(c)) {}
EngineContext::Install::~Install() { g_current.store(previous_); }

// A nested context's log starts as quiet (or not) as the one it is made in.
EngineContext::EngineContext()
    : install_(this), log_state(NewLogState(install_.previous() ? install_.previous()->log_state.get() : nullptr)) {}

EngineContext::~EngineContext() {
  // Scenes go first while every service they may call on is still there; then the
  // routines they left, then the services made on demand, newest first.
  scenes.Reset();
  routines.Clear();
  for (;;) {
    std::shared_ptr<void> object;
    {
      std::lock_guard lock(services_mu_);
      if (services_.empty()) break;
      object = std::move(services_.back().object);
      services_.pop_back();
    }
    object.reset();  // outside the lock: its destructor may reach another service
  }
}

// The fallback for code that makes no context: it logs where lines logged before it went.
EngineContext::EngineContext(ProcessWide) : install_(this), log_state(ProcessLogState()) {}

void* EngineContext::FindOrMake(const std::type_info& type, detail::MakeService make) {
  std::lock_guard lock(services_mu_);
  for (auto& s : services_)
    if (*s.type == type) return s.object.get();
  services_.push_back({&type, make(*this)});
  return services_.back().object.get();
}

void* detail::ServiceOf(EngineContext& engine, const std::type_info& type, MakeService make) {
  return engine.FindOrMake(type, make);
}

void* detail::CurrentServiceOf(const std::type_info& type, MakeService make) {
  return EngineContext::Current().FindOrMake(type, make);
}

LogState* CurrentLogState() {
  EngineContext* c = g_current.load();
  return c ? c->log_state.get() : nullptr;
}

FilesState& CurrentFilesState() { return *EngineContext::Current().files_state; }

std::shared_ptr<FileWriter>& CurrentFileWriter() { return EngineContext::Current().file_writer; }

EngineContext* EngineContext::CurrentOrNull() { return g_current.load(); }

EngineContext& EngineContext::Current() {
  if (EngineContext* c = g_current.load()) return *c;
  static EngineContext process{ProcessWide{}};  // tools and tests that make no context of their own
  return process;
}

}  // namespace brivo
