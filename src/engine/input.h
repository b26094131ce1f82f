#pragma once
// Input state as game code reads it, fed once per frame by the window or the headless
// script through one queue of events.
#include <set>
#include <string>
#include <vector>

#include "engine/math.h"

namespace brivo {

struct InputEvent {
  // ExtraPress: another finger came down while the pointer is held elsewhere; it never
  // moves or releases the pointer, and only what acts on a press alone takes it.
  enum class Type { PointerDown, PointerMove, PointerUp, ExtraPress, Key, Text, Backspace, Gyro, Quit };
  Type type;
  Vec2 screen;       // pixels, origin bottom-left, y up
  std::string text;  // key name ("9", "space", "F12") or typed text
  Quat attitude;
};

class Input {
 public:
  static Input& Get();

  void Push(InputEvent e) { queue_.push_back(std::move(e)); }
  // Takes this frame's events; keys-down and pointer edges are cleared first.
  std::vector<InputEvent> BeginFrame();

  // Pointer in screen pixels (origin bottom-left, y up).
  Vec3 mousePosition() const { return {pointer_.x, pointer_.y, 0}; }
  bool PointerHeld() const { return held_; }
  // The pointer went down in this frame (a tap that also ended in it included).
  bool PointerPressed() const { return pressed_; }
  // Held, or pressed or released in this frame: a finger is or was just on the screen.
  bool PointerActive() const { return held_ || pressed_ || released_; }
  bool GetMouseButton(int button) const { return button == 0 && held_; }
  bool GetKeyDown(const std::string& key) const { return keys_down_.count(key) > 0; }
  // A key went down or text was typed in this frame.
  bool KeyActivity() const { return key_activity_; }
  Quat gyroAttitude() const { return attitude_; }
  void SetGyroEnabled(bool on) { gyro_enabled_ = on; }
  bool GyroEnabled() const { return gyro_enabled_; }

  bool cursorVisible = true;

  // Applied by the frame loop while it handles the events.
  void SetPointer(Vec2 p) { pointer_ = p; }
  void SetHeld(bool h) {
    held_ = h;
    if (h) pressed_ = true;
    if (!h) released_ = true;
  }
  void AddKeyDown(const std::string& k) { keys_down_.insert(k); }
  void SetAttitude(Quat q) { attitude_ = q; }
  void Reset();

 private:
  std::vector<InputEvent> queue_;
  Vec2 pointer_;
  bool held_ = false;
  bool pressed_ = false;
  bool released_ = false;
  std::set<std::string> keys_down_;
  bool key_activity_ = false;
  Quat attitude_{0, 0, 0, 1};
  bool gyro_enabled_ = false;
};

}  // namespace brivo
