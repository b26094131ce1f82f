/*
 * Turns script text into commands and plays them as input events. ParseScript cuts each line into
 * words, and ReadCommand reads the time and hands the rest to the reader for that operation; the
 * first bad line ends the parse. ScriptRunner::BeginFrame then runs the commands that are due, in
 * order. Pointer steps left in pending_ hold back later commands, and the scene names reported
 * through NotifySceneLoaded decide when a wait-scene is over.
 */
#include "engine/script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <string_view>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/screen.h"

namespace brivo {
namespace {

// The whole string has to be a number, so "1.5s" is refused. from_chars also takes no leading '+'
// or space and ignores the locale. It does read "inf" and "nan", hence the isfinite test.
bool ParseNumber(const std::string& s, double& out) {
  const char* b = s.data();
  const char* e = s.data() + s.size();
  auto r = std::from_chars(b, e, out);
  return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

// Coordinates and attitudes are floats: a number beyond their range is refused rather than
// turned into an infinity.
bool ParseFloatNumber(const std::string& s, float& out) {
  double d;
  // A value such as 1e39 is a valid double but lies above the float maximum of about 3.4e38.
  if (!ParseNumber(s, d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

// Splits at runs of whitespace without any quoting, so an argument can't contain a space. A
// carriage return counts as whitespace too, which lets files with CRLF line ends parse.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream ss(line);
  std::string w;
  while (ss >> w) out.push_back(w);
  return out;
}

// The args as 2 * n numbers, min_points <= n <= max_points, into c.points.
bool ReadPoints(const std::vector<std::string>& args, size_t min_points, size_t max_points, ScriptCommand& c) {
  if (args.size() % 2 != 0) return false;
  size_t n = args.size() / 2;
  if (n < min_points || n > max_points) return false;
  for (size_t i = 0; i < n; i++) {
    float x, y;
    if (!ParseFloatNumber(args[2 * i], x) || !ParseFloatNumber(args[2 * i + 1], y)) return false;
    // Points read before a bad number stay in c; that does no harm because ParseScript drops the
    // command on an error.
    c.points.push_back({x, y});
  }
  return true;
}

// Each reader fills c from the command's words after the time; it returns what is wrong, or
// nothing.
std::string ReadPointerOp(const std::string& op, const std::vector<std::string>& args, ScriptCommand& c) {
  using Op = ScriptCommand::Op;
  if (op == "tap" || op == "down" || op == "move") {
    c.op = op == "tap" ? Op::Tap : op == "down" ? Op::Down : Op::Move;
    return ReadPoints(args, 1, 1, c) ? "" : op + " needs x y";
  }
  if (op == "drag") {
    c.op = Op::Drag;
    return ReadPoints(args, 1, 100000, c) ? "" : "drag needs pairs of x y";
  }
  if (op == "finger") {
    c.op = Op::Finger;
    return ReadPoints(args, 1, 1, c) ? "" : "finger needs x y";
  }
  // What remains is "up". With no coordinates c.points stays empty, and Run then releases at the
  // last pointer position.
  c.op = Op::Up;
  return ReadPoints(args, 0, 1, c) ? "" : "up takes nothing or x y";
}

// Keys and typed text are taken as they stand; the checks on characters apply to screenshot names.
std::string ReadWordOp(const std::string& op, const std::vector<std::string>& args, ScriptCommand& c) {
  using Op = ScriptCommand::Op;
  c.op = op == "key" ? Op::Key : op == "type" ? Op::Type : Op::Screenshot;
  if (args.size() != 1) return op + " needs one word";
  c.arg = args[0];
  if (c.op != Op::Screenshot) return {};
  // The name becomes a file in the screenshot folder.
  if (c.arg.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.") != std::string::npos)
    return "a screenshot name uses letters, digits, '-', '_' and '.' only";
  // Single dots passed the character test above, so a name like "a..b" has to be caught here.
  if (c.arg.find("..") != std::string::npos) return "a screenshot name must not contain '..'";
  return {};
}

std::string ReadGyro(const std::vector<std::string>& args, ScriptCommand& c) {
  c.op = ScriptCommand::Op::Gyro;
  float q[4];
  if (args.size() != 4) return "gyro needs x y z w";
  for (int i = 0; i < 4; i++)
    if (!ParseFloatNumber(args[i], q[i])) return "gyro needs x y z w";
  c.attitude = {q[0], q[1], q[2], q[3]};
  return {};
}

std::string ReadWaitScene(const std::vector<std::string>& args, ScriptCommand& c) {
  c.op = ScriptCommand::Op::WaitScene;
  if (args.empty() || args.size() > 2) return "wait-scene needs a scene name and at most a timeout";
  c.arg = args[0];
  // Without a second word the timeout keeps the default of 60 from ScriptCommand.
  if (args.size() == 2 && (!ParseNumber(args[1], c.timeout) || c.timeout <= 0))
    return "wait-scene timeout '" + args[1] + "' is not a number of seconds above 0";
  return {};
}

std::string ReadNoArgs(ScriptCommand::Op op, const std::string& name, const std::vector<std::string>& args,
                       ScriptCommand& c) {
  c.op = op;
  return args.empty() ? "" : name + " takes nothing";
}

// Chooses the reader by name. A new operation has to be added here and in its reader:
// ReadPointerOp takes a name it doesn't test for as "up", and ReadWordOp takes one as a
// screenshot.
std::string ReadOperation(const std::string& op, const std::vector<std::string>& args, ScriptCommand& c) {
  if (op == "tap" || op == "down" || op == "move" || op == "drag" || op == "finger" || op == "up")
    return ReadPointerOp(op, args, c);
  if (op == "key" || op == "screenshot" || op == "type") return ReadWordOp(op, args, c);
  if (op == "backspace") return ReadNoArgs(ScriptCommand::Op::Backspace, op, args, c);
  if (op == "gyro") return ReadGyro(args, c);
  if (op == "wait-scene") return ReadWaitScene(args, c);
  if (op == "quit") return ReadNoArgs(ScriptCommand::Op::Quit, op, args, c);
  return "unknown command '" + op + "'";
}

// One line's words: "[+]TIME OP ARGS..." into c.
std::string ReadCommand(const std::vector<std::string>& words, ScriptCommand& c) {
  if (words.size() < 2) return "expected a time and a command";
  std::string t = words[0];
  // The sign is recorded and cut off because ParseNumber refuses it: "+0.5" becomes relative with
  // time 0.5. A second sign, as in "++1", is then a bad time.
  if (!t.empty() && t[0] == '+') {
    c.relative = true;
    t = t.substr(1);
  }
  if (!ParseNumber(t, c.time) || c.time < 0) return "bad time '" + words[0] + "'";
  return ReadOperation(words[1], std::vector<std::string>(words.begin() + 2, words.end()), c);
}

// A script of absolute times may list them in any order; one with relative times runs in
// the order written.
void SortIfAbsolute(std::vector<ScriptCommand>& commands) {
  // A wait-scene counts like a relative time, since sorting could move commands across the wait.
  // One such command keeps the whole script in written order.
  bool any_relative = std::any_of(commands.begin(), commands.end(), [](const ScriptCommand& c) {
    return c.relative || c.op == ScriptCommand::Op::WaitScene;
  });
  if (!any_relative)
    std::stable_sort(commands.begin(), commands.end(),
                     [](const ScriptCommand& a, const ScriptCommand& b) { return a.time < b.time; });
}

}  // namespace

std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text, ScriptError* error) {
  std::vector<ScriptCommand> out;
  // Editors on some systems start a UTF-8 file with a byte-order mark.
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  std::istringstream in(text.compare(0, kBom.size(), kBom) == 0 ? text.substr(kBom.size()) : text);
  std::string raw;
  int lineno = 0;
  while (std::getline(in, raw)) {
    lineno++;
    // A '#' starts a comment even inside a word, so arguments can't contain one. Without it, find
    // returns npos and the whole line is kept.
    auto words = Split(raw.substr(0, raw.find('#')));
    // Blank and comment lines are skipped after being counted, so error messages show the line
    // number of the file.
    if (words.empty()) continue;
    ScriptCommand c;
    c.line = lineno;
    if (std::string wrong = ReadCommand(words, c); !wrong.empty()) {
      if (error) *error = {lineno, wrong};
      return std::nullopt;
    }
    out.push_back(std::move(c));
  }
  SortIfAbsolute(out);
  return out;
}

ScriptRunner::ScriptRunner(std::vector<ScriptCommand> commands) : commands_(std::move(commands)) {}

// Both are needed: loaded_ remembers a scene that came and was replaced before the wait was
// checked, while current_scene_ covers one loaded before the previous command ran.
void ScriptRunner::NotifySceneLoaded(const std::string& name) {
  loaded_.push_back(name);
  current_scene_ = name;
}

void ScriptRunner::PushPointer(int type, Vec2 design) {
  InputEvent e;
  e.type = static_cast<InputEvent::Type>(type);
  // The position is converted when the step is pushed, so queued steps follow a change of screen
  // size. last_ stays in design units.
  e.screen = Screen::Fit().DesignToScreen(design);
  Input::Get().Push(e);
  last_ = design;
}

// Runs everything due by now, unless a command asks for a frame in between. A drag through three
// points sends the first at once and the others in the next two frames; commands after it may
// start in the frame of the last point.
void ScriptRunner::BeginFrame(double now) {
  // One spread pointer step per frame, before new commands of this frame.
  if (!pending_.empty()) {
    auto [type, p] = pending_.front();
    pending_.pop_front();
    PushPointer(type, p);
    if (!pending_.empty()) return;
  }
  // Tolerance of a microsecond so that "1.4" lands on the frame at 1.4 s.
  while (next_ < commands_.size() && !failure_) {
    const ScriptCommand& c = commands_[next_];
    // A relative time counts from the frame in which the previous command ran, not from when it
    // was due. If a command due at 1.40 ran at 1.41, "+0.5" is due at 1.91.
    double due = c.relative ? last_time_ + c.time : c.time;
    if (due > now + 1e-6 || WaitsForScene(c, now, due)) return;
    next_++;
    last_time_ = now;
    // Forgets earlier loads before the command runs, so a load reported while Run is working still
    // counts for a following wait-scene.
    loaded_.clear();
    if (!Run(c)) return;
  }
}

bool ScriptRunner::WaitsForScene(const ScriptCommand& c, double now, double due) {
  if (c.op != ScriptCommand::Op::WaitScene || c.arg == current_scene_ ||
      std::find(loaded_.begin(), loaded_.end(), c.arg) != loaded_.end())
    return false;
  // The timeout counts from the moment the wait was due. Due at 3.0 with a timeout of 30, it fails
  // in the first frame past 33.0. The command isn't passed, so Finished stays false and failure()
  // is what ends the wait.
  if (now - due > c.timeout + 1e-6) {
    std::ostringstream msg;
    msg << "wait-scene " << c.arg << ": the scene did not load within " << c.timeout << " s";
    failure_ = ScriptError{c.line, msg.str()};
  }
  return true;
}

bool ScriptRunner::Run(const ScriptCommand& c) {
  using T = InputEvent::Type;
  switch (c.op) {
    case ScriptCommand::Op::Tap:
      PushPointer(static_cast<int>(T::PointerDown), c.points[0]);
      pending_.emplace_back(static_cast<int>(T::PointerUp), c.points[0]);
      return false;  // the release comes next frame
    case ScriptCommand::Op::Down: PushPointer(static_cast<int>(T::PointerDown), c.points[0]); break;
    case ScriptCommand::Op::Move: PushPointer(static_cast<int>(T::PointerMove), c.points[0]); break;
    case ScriptCommand::Op::Drag:
      PushPointer(static_cast<int>(T::PointerMove), c.points[0]);
      for (size_t i = 1; i < c.points.size(); i++) pending_.emplace_back(static_cast<int>(T::PointerMove), c.points[i]);
      // A drag with one point leaves nothing queued, so the next command may run in the same
      // frame.
      return pending_.empty();
    case ScriptCommand::Op::Up:
      PushPointer(static_cast<int>(T::PointerUp), c.points.empty() ? last_ : c.points[0]);
      break;
    case ScriptCommand::Op::Finger: {
      // A second finger: the held pointer stays where it is.
      Vec2 keep = last_;
      // PushPointer overwrites last_. Without restoring it, a later "up" without coordinates would
      // release at the second finger's point.
      PushPointer(static_cast<int>(T::ExtraPress), c.points[0]);
      last_ = keep;
      break;
    }
    case ScriptCommand::Op::Key: Input::Get().Push({T::Key, {}, c.arg, {}}); break;
    case ScriptCommand::Op::Type: Input::Get().Push({T::Text, {}, c.arg, {}}); break;
    case ScriptCommand::Op::Backspace: Input::Get().Push({T::Backspace, {}, "", {}}); break;
    case ScriptCommand::Op::Gyro: Input::Get().Push({T::Gyro, {}, "", c.attitude}); break;
    case ScriptCommand::Op::Screenshot:
      if (on_screenshot) on_screenshot(c.arg);
      break;
    case ScriptCommand::Op::WaitScene: break;
    case ScriptCommand::Op::Quit:
      if (on_quit) on_quit();
      // Ends this frame's commands. The index has already moved on, so anything written after quit
      // would run if further frames came.
      return false;
  }
  return true;
}

}  // namespace brivo
