#pragma once
// The engine's log: one line per call, to stderr, a log file and any capture sinks.
// Values are concatenated with no separator, as the labels carry their own spacing.
// Info lines are written as they are; the other levels carry their level in front
// ("DEBUG: ", "WARNING: ", "ERROR: ") so a person reading the file sees it.
#include <charconv>
#include <concepts>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <memory>
#include <type_traits>
#include <vector>

namespace brivo {

namespace detail {
inline void Append(std::string& out, std::string_view s) { out += s; }
inline void Append(std::string& out, const char* s) { out += s ? s : ""; }
inline void Append(std::string& out, const std::string& s) { out += s; }
inline void Append(std::string& out, char c) { out += c; }
inline void Append(std::string& out, bool b) { out += b ? "True" : "False"; }
template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>)
void Append(std::string& out, T v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}
template <std::floating_point T>
void Append(std::string& out, T v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}
template <class T>
  requires requires(const T& t) { t.ToString(); }
void Append(std::string& out, const T& v) { out += v.ToString(); }
}  // namespace detail

// Concatenates values the way the log writes them (bool as True/False, shortest floats).
template <class... A>
std::string Cat(const A&... a) {
  std::string s;
  (detail::Append(s, a), ...);
  return s;
}

enum class LogLevel { Debug, Info, Warn, Error };

// A scene or screen set up so that it cannot work (a blank screen for the child). Thrown,
// after the error is logged, when the log is strict: a development build stops on it.
class ConfigurationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Each engine context has its own log; lines logged outside any go to a process-wide one.
class Log {
 public:
  using Sink = std::function<void(std::string_view line)>;
  using LevelSink = std::function<void(LogLevel level, std::string_view line)>;

  // For developers; off by default (the app's --log-debug), and then nothing is built.
  template <class... A>
  static void Debug(const A&... a) {
    if (DebugOn()) WriteAt(LogLevel::Debug, Cat(a...));
  }

  template <class... A>
  static void Info(const A&... a) { Write(Cat(a...)); }

  // Something unusual that the app handles (a file rewritten afresh, a retry); counted
  // apart from errors, so it never fails a run.
  template <class... A>
  static void Warn(const A&... a) { WriteAt(LogLevel::Warn, Cat(a...)); }

  // A fault that no documented failure case covers. Counted, so that development runs
  // and tests can fail on it instead of carrying on silently.
  template <class... A>
  static void Error(const A&... a) { WriteError(Cat(a...)); }

  // A scene or screen that cannot work as set up: an error, and when the log is strict
  // (development builds) a ConfigurationError thrown as well, so it is never missed.
  template <class... A>
  static void ConfigError(const A&... a) { WriteConfigError(Cat(a...)); }

  static void Write(std::string_view line);
  static void WriteError(std::string_view line);
  static void WriteAt(LogLevel level, std::string_view line);
  static void WriteConfigError(std::string_view line);

  // Sinks get each line as written, the level's prefix included; level sinks get the
  // level apart as well.
  static int AddSink(Sink sink);
  static int AddLevelSink(LevelSink sink);
  static void RemoveSink(int id);
  static void SetFile(const std::string& path);  // empty closes the file
  static void SetStderr(bool on);
  static void SetDebug(bool on);
  static bool DebugOn();
  // On by default in development builds (no NDEBUG); a nested engine starts as its parent.
  static void SetStrict(bool on);
  static bool Strict();
  static int ErrorCount();
  static int WarnCount();
};

struct LogState;

// Collects the current engine's lines for as long as it lives; tests assert on the labels.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> Lines() const;
  // The lines of one level, as written.
  std::vector<std::string> Lines(LogLevel level) const;
  bool Contains(std::string_view fragment) const;
  int Count(std::string_view fragment) const;
  void Clear();

 private:
  LogState* log_;  // the log it listens to: a capture does not outlive its engine
  int id_;
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace brivo
