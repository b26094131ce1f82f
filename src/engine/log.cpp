/*
 * Sends each line to stderr, to a file if one is set, and to the sinks, under one lock per log
 * state. Calls act on the current engine context's state, or on a process-wide one when there is
 * none, so sinks and counts of one context stay apart from another's. WriteAt filters, counts and
 * adds the prefix, then Emit writes. LogCapture is a sink that keeps lines in memory and stays
 * with the log that was current when it was made.
 */
#include "engine/log.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/engine_service.h"

namespace brivo {

// One per engine context (EngineContext::log_state).
struct LogState {
  std::mutex mu;
  std::map<int, Log::LevelSink> sinks;
  int next_id = 1;
  FILE* file = nullptr;
  bool to_stderr = true;
  std::atomic<bool> debug{false};
#ifdef NDEBUG
  std::atomic<bool> strict{false};
#else
  // This default matters for the process-wide state; NewLogState overwrites it with the enclosing
  // state's value.
  std::atomic<bool> strict{true};
#endif
  // Atomic, because the counts are raised and read without taking mu.
  std::atomic<int> errors{0};
  std::atomic<int> warnings{0};
  ~LogState() {
    if (file) std::fclose(file);
  }
};

namespace {
// Process-wide: lines logged while no engine context exists (start-up, tools, a worker
// thread that outlives its run) still need somewhere to go; never destroyed, so a late one is safe.
LogState& Outside() {
  static LogState* s = new LogState;
  return *s;
}

LogState& CurrentLog() {
  LogState* s = CurrentLogState();
  return s ? *s : Outside();
}
}  // namespace

std::shared_ptr<LogState> ProcessLogState() {
  // Sharing an empty owner gives a pointer that is not null but deletes nothing when let go.
  return std::shared_ptr<LogState>(std::shared_ptr<LogState>(), &Outside());  // not owned: never destroyed
}

std::shared_ptr<LogState> NewLogState(LogState* enclosing) {
  auto s = std::make_shared<LogState>();
  LogState& e = enclosing ? *enclosing : Outside();
  // Guards to_stderr, a plain bool. Only the three switches carry over: sinks, file and counts
  // start afresh.
  std::lock_guard lock(e.mu);
  s->to_stderr = e.to_stderr;
  s->debug = e.debug.load();
  s->strict = e.strict.load();
  return s;
}

namespace {
void Emit(LogState& s, LogLevel level, std::string_view line) {
  // Held while the sinks run, so a sink must not log, or add or remove sinks, on the same state:
  // this mutex cannot be locked twice by one thread.
  std::lock_guard lock(s.mu);
  if (s.to_stderr) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (s.file) {
    std::fwrite(line.data(), 1, line.size(), s.file);
    std::fputc('\n', s.file);
    // Flushed line by line, so the last lines before a crash of the process are in the file.
    std::fflush(s.file);
  }
  for (auto& [id, sink] : s.sinks) sink(level, line);
}

std::string_view Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "DEBUG: ";
    case LogLevel::Info: return "";
    case LogLevel::Warn: return "WARNING: ";
    case LogLevel::Error: return "ERROR: ";
  }
  return "";
}
}  // namespace

void Log::Write(std::string_view line) { Emit(CurrentLog(), LogLevel::Info, line); }

void Log::WriteAt(LogLevel level, std::string_view line) {
  auto& s = CurrentLog();
  // Checked before the text is joined or the lock taken, so debug lines cost little when switched
  // off.
  if (level == LogLevel::Debug && !s.debug) return;
  if (level == LogLevel::Warn) s.warnings++;
  // Counted before Emit, so a sink that reads ErrorCount finds its own line included.
  if (level == LogLevel::Error) s.errors++;
  Emit(s, level, Cat(Prefix(level), line));
}

void Log::WriteError(std::string_view line) { WriteAt(LogLevel::Error, line); }

void Log::WriteConfigError(std::string_view line) {
  // Logged first, so the line is out even when strict mode throws. The exception carries it
  // without the prefix.
  WriteError(line);
  if (Strict()) throw ConfigurationError(std::string(line));
}

int Log::AddSink(Sink sink) {
  return AddLevelSink([sink = std::move(sink)](LogLevel, std::string_view line) { sink(line); });
}

int Log::AddLevelSink(LevelSink sink) {
  auto& s = CurrentLog();
  std::lock_guard lock(s.mu);
  // Ids rise from 1 and are not reused, so removing an old id cannot hit a newer sink.
  int id = s.next_id++;
  s.sinks.emplace(id, std::move(sink));
  return id;
}

// The state that gave out the id must be current again; an unknown id does nothing.
void Log::RemoveSink(int id) {
  auto& s = CurrentLog();
  std::lock_guard lock(s.mu);
  s.sinks.erase(id);
}

void Log::SetFile(const std::string& path) {
  auto& s = CurrentLog();
  std::lock_guard lock(s.mu);
  if (s.file) std::fclose(s.file);
  // Mode "w" empties an existing file. If opening fails, file is null and lines go to the other
  // outputs only.
  s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "w");
}

void Log::SetStderr(bool on) {
  auto& s = CurrentLog();
  std::lock_guard lock(s.mu);
  s.to_stderr = on;
}

void Log::SetDebug(bool on) { CurrentLog().debug = on; }
bool Log::DebugOn() { return CurrentLog().debug.load(); }
void Log::SetStrict(bool on) { CurrentLog().strict = on; }
bool Log::Strict() { return CurrentLog().strict.load(); }

int Log::ErrorCount() { return CurrentLog().errors.load(); }
int Log::WarnCount() { return CurrentLog().warnings.load(); }

struct LogCapture::State {
  std::mutex mu;
  std::vector<std::string> lines;
  std::vector<LogLevel> levels;
};

LogCapture::LogCapture() : log_(&CurrentLog()), state_(std::make_shared<State>()) {
  auto st = state_;
  std::lock_guard lock(log_->mu);
  id_ = log_->next_id++;
  // The sink shares ownership of the buffer. The log is held by a plain pointer and must outlive
  // the capture.
  log_->sinks.emplace(id_, [st](LogLevel level, std::string_view line) {
    std::lock_guard line_lock(st->mu);
    st->lines.emplace_back(line);
    st->levels.push_back(level);
  });
}

LogCapture::~LogCapture() {
  // Uses the remembered log, as another context may be current by now.
  std::lock_guard lock(log_->mu);
  log_->sinks.erase(id_);
}

std::vector<std::string> LogCapture::Lines() const {
  std::lock_guard lock(state_->mu);
  return state_->lines;
}

std::vector<std::string> LogCapture::Lines(LogLevel level) const {
  std::lock_guard lock(state_->mu);
  std::vector<std::string> out;
  for (size_t i = 0; i < state_->lines.size(); i++)
    if (state_->levels[i] == level) out.push_back(state_->lines[i]);
  return out;
}

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

// Counts lines, not occurrences: "a a" adds 1 for "a". Prefixes such as "WARNING: " are part of
// the text searched.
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
  state_->levels.clear();
}

}  // namespace brivo
