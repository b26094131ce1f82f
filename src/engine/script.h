#pragma once
// Headless scripts: one command a line, each starting with its virtual time in seconds;
// '#' starts a comment. Coordinates are design space (1920 x 1080, origin bottom-left).
//   0.5 tap 960 540
//   1.0 down 240.5 668.5
//   1.1 move 288.5 668.5
//   1.2 drag 288.5 668.5 384.5 668.5      # held pointer through these points, one per frame
//   1.5 up
//   2.0 key 9
//   2.1 type 07                            # text typed into the focused field
//   3.0 screenshot week-selection
//   9.0 quit
// A time written "+0.5" counts from the command before it; "wait-scene NAME [TIMEOUT]" holds
// the script until that scene is the one loaded (at once when it already is), so a long play
// does not depend on exact load times. A scene that has not come within TIMEOUT virtual
// seconds (60 unless given) fails the run (failure()):
//   +0 wait-scene GameSelection
//   +1.0 tap 700 520
//   +0 wait-scene Path 30
// A UTF-8 byte-order mark at the start is skipped.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"

namespace brivo {

struct ScriptCommand {
  enum class Op { Tap, Down, Move, Drag, Up, Finger, Key, Type, Backspace, Screenshot, Gyro, WaitScene, Quit };
  double time = 0;
  bool relative = false;  // time counts from the command before
  Op op = Op::Tap;
  std::vector<Vec2> points;
  std::string arg;
  Quat attitude;
  double timeout = 60;  // wait-scene: virtual seconds
  int line = 0;
};

struct ScriptError {
  int line = 0;
  std::string message;
};

// Parses a whole script; on the first bad line returns nothing and fills error.
std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text, ScriptError* error);

// Feeds a parsed script into the engine's input queue frame by frame.
class ScriptRunner {
 public:
  explicit ScriptRunner(std::vector<ScriptCommand> commands);
  // Called at the start of every frame.
  void BeginFrame(double now);
  bool Finished() const { return next_ >= commands_.size() && pending_.empty(); }
  // The app reports every scene load; a waiting script goes on after the one it waits for.
  void NotifySceneLoaded(const std::string& name);
  // Set when a wait-scene timed out: the script cannot go on, and the run should stop.
  const std::optional<ScriptError>& failure() const { return failure_; }

  std::function<void(const std::string& name)> on_screenshot;
  std::function<void()> on_quit;

 private:
  void PushPointer(int type, Vec2 design);
  // Whether c waits for its scene still (failing the script once its time is out).
  bool WaitsForScene(const ScriptCommand& c, double now, double due);
  // Runs c; false when the commands after it wait for the next frame.
  bool Run(const ScriptCommand& c);
  std::vector<ScriptCommand> commands_;
  size_t next_ = 0;
  // Pointer steps spread over frames (drag points, the release of a tap).
  std::deque<std::pair<int, Vec2>> pending_;
  Vec2 last_{960, 540};
  double last_time_ = 0;  // when the command before ran
  std::vector<std::string> loaded_;  // scenes loaded since the command before ran
  std::string current_scene_;        // the scene loaded last
  std::optional<ScriptError> failure_;
};

}  // namespace brivo
