/*
 * Sends each log line to stderr, an optional file and the registered sinks, and counts errors. One
 * mutex guards the outputs, so lines from several threads do not mix. LogCapture is built on this:
 * it registers a sink that collects lines until the capture is destroyed.
 */
#include "platform/log.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace brivo {
namespace {
struct LogState {
  std::mutex mu;
  std::map<int, Log::Sink> sinks;
  int next_id = 1;
  FILE* file = nullptr;
  bool to_stderr = true;
  // Atomic because it is counted, read and reset without taking mu.
  std::atomic<int> errors{0};
};
LogState& State() {
  static LogState* s = new LogState;  // lives past static destruction: worker threads may log late
  return *s;
}
}  // namespace

void Log::Write(std::string_view line) {
  auto& s = State();
  std::lock_guard lock(s.mu);
  if (s.to_stderr) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (s.file) {
    std::fwrite(line.data(), 1, line.size(), s.file);
    std::fputc('\n', s.file);
    // Flushed after each line so that the file still has the last lines if the program crashes.
    std::fflush(s.file);
  }
  // Sinks run while mu is held, so a sink must not call Log itself: the mutex is not recursive and
  // the thread would block.
  for (auto& [id, sink] : s.sinks) sink(line);
}

void Log::WriteError(std::string_view line) {
  State().errors++;
  Write(Cat("ERROR: ", line));
}

int Log::AddSink(Sink sink) {
  auto& s = State();
  std::lock_guard lock(s.mu);
  int id = s.next_id++;
  s.sinks.emplace(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  auto& s = State();
  std::lock_guard lock(s.mu);
  s.sinks.erase(id);
}

void Log::SetFile(const std::string& path) {
  auto& s = State();
  std::lock_guard lock(s.mu);
  if (s.file) std::fclose(s.file);
  // Mode "w" empties an existing file. If opening fails, file is null and Write just skips it.
  s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "w");
}

void Log::SetStderr(bool on) {
  auto& s = State();
  std::lock_guard lock(s.mu);
  s.to_stderr = on;
}

int Log::ErrorCount() { return State().errors.load(); }
void Log::ResetErrorCount() { State().errors = 0; }

struct LogCapture::State {
  std::mutex mu;
  std::vector<std::string> lines;
};

LogCapture::LogCapture() : state_(std::make_shared<State>()) {
  // The sink shares ownership of the state and does not refer to the LogCapture object.
  auto st = state_;
  id_ = Log::AddSink([st](std::string_view line) {
    std::lock_guard lock(st->mu);
    st->lines.emplace_back(line);
  });
}

LogCapture::~LogCapture() { Log::RemoveSink(id_); }

std::vector<std::string> LogCapture::Lines() const {
  std::lock_guard lock(state_->mu);
  return state_->lines;
}

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

// Counts matching lines, not matches: a line holding the fragment twice adds one.
int LogCapture::Count(std::string_view fragment) const {
  std::lock_guard lock(state_->mu);
  int n = 0;
  for (auto& l : state_->lines)
    if (l.find(fragment) != std::string::npos) n++;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(state_->mu);
  state_->lines.clear();
}

}  // namespace brivo
