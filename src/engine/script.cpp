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
  if (!ParseNumber(s, d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream ss(line);
  std::string w;
  while (ss >> w) out.push_back(w);
  return out;
}

}  // namespace

std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text, ScriptError* error) {
  std::vector<ScriptCommand> out;
  // Editors on some systems start a UTF-8 file with a byte-order mark.
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  std::istringstream in(text.compare(0, kBom.size(), kBom) == 0 ? text.substr(kBom.size()) : text);
  std::string raw;
  int lineno = 0;
  auto fail = [&](const std::string& msg) {
    if (error) *error = {lineno, msg};
    return std::nullopt;
  };
  while (std::getline(in, raw)) {
    lineno++;
    std::string line = raw.substr(0, raw.find('#'));
    auto words = Split(line);
    if (words.empty()) continue;
    if (words.size() < 2) return fail("expected a time and a command");
    ScriptCommand c;
    c.line = lineno;
    std::string t = words[0];
    if (!t.empty() && t[0] == '+') {
      c.relative = true;
      t = t.substr(1);
    }
    if (!ParseNumber(t, c.time) || c.time < 0) return fail("bad time '" + words[0] + "'");
    const std::string& op = words[1];
    std::vector<std::string> args(words.begin() + 2, words.end());
    auto points = [&](size_t min_points, size_t max_points) -> bool {
      if (args.size() % 2 != 0) return false;
      size_t n = args.size() / 2;
      if (n < min_points || n > max_points) return false;
      for (size_t i = 0; i < n; i++) {
        float x, y;
        if (!ParseFloatNumber(args[2 * i], x) || !ParseFloatNumber(args[2 * i + 1], y)) return false;
        c.points.push_back({x, y});
      }
      return true;
    };
    if (op == "tap" || op == "down" || op == "move") {
      c.op = op == "tap" ? ScriptCommand::Op::Tap : op == "down" ? ScriptCommand::Op::Down : ScriptCommand::Op::Move;
      if (!points(1, 1)) return fail(op + " needs x y");
    } else if (op == "drag") {
      c.op = ScriptCommand::Op::Drag;
      if (!points(1, 100000)) return fail("drag needs pairs of x y");
    } else if (op == "finger") {
      c.op = ScriptCommand::Op::Finger;
      if (!points(1, 1)) return fail("finger needs x y");
    } else if (op == "up") {
      c.op = ScriptCommand::Op::Up;
      if (!points(0, 1)) return fail("up takes nothing or x y");
    } else if (op == "key" || op == "screenshot" || op == "type") {
      c.op = op == "key" ? ScriptCommand::Op::Key : op == "type" ? ScriptCommand::Op::Type : ScriptCommand::Op::Screenshot;
      if (args.size() != 1) return fail(op + " needs one word");
      c.arg = args[0];
      if (c.op == ScriptCommand::Op::Screenshot &&
          c.arg.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.") != std::string::npos)
        return fail("a screenshot name uses letters, digits, '-', '_' and '.' only");
      if (c.op == ScriptCommand::Op::Screenshot && c.arg.find("..") != std::string::npos)
        return fail("a screenshot name must not contain '..'");
    } else if (op == "backspace") {
      c.op = ScriptCommand::Op::Backspace;
      if (!args.empty()) return fail("backspace takes nothing");
    } else if (op == "gyro") {
      c.op = ScriptCommand::Op::Gyro;
      float q[4];
      if (args.size() != 4) return fail("gyro needs x y z w");
      for (int i = 0; i < 4; i++)
        if (!ParseFloatNumber(args[i], q[i])) return fail("gyro needs x y z w");
      c.attitude = {q[0], q[1], q[2], q[3]};
    } else if (op == "wait-scene") {
      c.op = ScriptCommand::Op::WaitScene;
      if (args.empty() || args.size() > 2) return fail("wait-scene needs a scene name and at most a timeout");
      c.arg = args[0];
      if (args.size() == 2 && (!ParseNumber(args[1], c.timeout) || c.timeout <= 0))
        return fail("wait-scene timeout '" + args[1] + "' is not a number of seconds above 0");
    } else if (op == "quit") {
      c.op = ScriptCommand::Op::Quit;
      if (!args.empty()) return fail("quit takes nothing");
    } else {
      return fail("unknown command '" + op + "'");
    }
    out.push_back(std::move(c));
  }
  // A script of absolute times may list them in any order; one with relative times runs in
  // the order written.
  bool any_relative = std::any_of(out.begin(), out.end(), [](const ScriptCommand& c) {
    return c.relative || c.op == ScriptCommand::Op::WaitScene;
  });
  if (!any_relative)
    std::stable_sort(out.begin(), out.end(),
                     [](const ScriptCommand& a, const ScriptCommand& b) { return a.time < b.time; });
  return out;
}

ScriptRunner::ScriptRunner(std::vector<ScriptCommand> commands) : commands_(std::move(commands)) {}

void ScriptRunner::NotifySceneLoaded(const std::string& name) {
  loaded_.push_back(name);
  current_scene_ = name;
}

void ScriptRunner::PushPointer(int type, Vec2 design) {
  InputEvent e;
  e.type = static_cast<InputEvent::Type>(type);
  e.screen = Screen::Fit().DesignToScreen(design);
  Input::Get().Push(e);
  last_ = design;
}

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
    double due = c.relative ? last_time_ + c.time : c.time;
    if (due > now + 1e-6) return;
    if (c.op == ScriptCommand::Op::WaitScene && c.arg != current_scene_ &&
        std::find(loaded_.begin(), loaded_.end(), c.arg) == loaded_.end()) {
      if (now - due > c.timeout + 1e-6) {
        std::ostringstream msg;
        msg << "wait-scene " << c.arg << ": the scene did not load within " << c.timeout << " s";
        failure_ = ScriptError{c.line, msg.str()};
      }
      return;
    }
    next_++;
    last_time_ = now;
    loaded_.clear();
    using T = InputEvent::Type;
    switch (c.op) {
      case ScriptCommand::Op::Tap:
        PushPointer(static_cast<int>(T::PointerDown), c.points[0]);
        pending_.emplace_back(static_cast<int>(T::PointerUp), c.points[0]);
        return;  // the release comes next frame
      case ScriptCommand::Op::Down: PushPointer(static_cast<int>(T::PointerDown), c.points[0]); break;
      case ScriptCommand::Op::Move: PushPointer(static_cast<int>(T::PointerMove), c.points[0]); break;
      case ScriptCommand::Op::Drag:
        PushPointer(static_cast<int>(T::PointerMove), c.points[0]);
        for (size_t i = 1; i < c.points.size(); i++) pending_.emplace_back(static_cast<int>(T::PointerMove), c.points[i]);
        if (!pending_.empty()) return;
        break;
      case ScriptCommand::Op::Up:
        PushPointer(static_cast<int>(T::PointerUp), c.points.empty() ? last_ : c.points[0]);
        break;
      case ScriptCommand::Op::Finger: {
        // A second finger: the held pointer stays where it is.
        Vec2 keep = last_;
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
        return;
    }
  }
}

}  // namespace brivo
