#pragma once
// The engine's log: one line per call, to stderr, a log file and any capture sinks.
// Values are concatenated with no separator, as the labels carry their own spacing.
#include <charconv>
#include <concepts>
#include <functional>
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

// Each engine context has its own log; lines logged outside any go to a process-wide one.
class Log {
 public:
  using Sink = std::function<void(std::string_view line)>;

  template <class... A>
  static void Info(const A&... a) { Write(Cat(a...)); }

  // A fault that no documented failure case covers. Counted, so that development runs
  // and tests can fail on it instead of carrying on silently.
  template <class... A>
  static void Error(const A&... a) { WriteError(Cat(a...)); }

  static void Write(std::string_view line);
  static void WriteError(std::string_view line);

  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  static void SetFile(const std::string& path);  // empty closes the file
  static void SetStderr(bool on);
  static int ErrorCount();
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
