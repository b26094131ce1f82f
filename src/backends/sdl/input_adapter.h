#pragma once
// SDL events to the engine's input events. The mouse and one finger both become the one
// pointer, in screen pixels with the origin at the bottom-left; a finger never also fires
// as a mouse (SDL's synthetic events are switched off and any left over are ignored), and
// while one finger is down other fingers and the mouse are ignored, but for a second
// finger's press, which comes as an ExtraPress.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/math.h"

union SDL_Event;

namespace brivo::sdl {

// Window size in SDL's window coordinates and the drawable size in pixels (larger on a
// high-DPI screen).
struct WindowGeometry {
  int window_w = 1, window_h = 1;
  int drawable_w = 1, drawable_h = 1;

  // A window coordinate (origin top-left) to pixels with the origin at the bottom-left.
  // A point stands for the pixel below-right of it, so the bottom-left pixel is (0, 0).
  Vec2 FromWindow(float x, float y) const;
  // A finger position, normalised 0..1 over the window from its top-left.
  Vec2 FromNormalised(float x, float y) const;
};

// Integrates a gyroscope's angular rate into an attitude. SDL reports the rate in rad/s
// about the device's axes (x right, y up, z out of the screen, in its natural
// orientation). Each reading turns the attitude by the rate times the time since the
// previous reading, applied in the device's own frame: q = q * exp(w dt / 2). It starts at
// the identity (no absolute reference without an accelerometer) and is renormalised after
// each step; a gap of more than 0.5 s between readings is not integrated over.
class GyroIntegrator {
 public:
  // timestamp_us: when the reading was taken; the first reading only sets the time base.
  void Add(const float rate[3], uint64_t timestamp_us);
  Quat attitude() const { return q_; }
  bool HasReading() const { return has_time_; }
  void Reset() { *this = GyroIntegrator(); }

 private:
  Quat q_{0, 0, 0, 1};
  uint64_t last_us_ = 0;
  bool has_time_ = false;
};

class InputAdapter {
 public:
  // The key name the engine uses for an SDL keycode ("0".."9", "space", "F12", "Escape",
  // "Backspace", "Return"); empty for keys the game does not read.
  static std::string KeyName(int32_t sdl_keycode);

  // Converts one event. `text_input` says a text field has the focus: keys that type text
  // then go only as text, not also as key presses.
  std::vector<InputEvent> Translate(const SDL_Event& e, const WindowGeometry& g, bool text_input = false);
  // Appends the translation of `e` to a frame's batch; consecutive pointer moves collapse
  // into the last one.
  void Collect(const SDL_Event& e, const WindowGeometry& g, bool text_input, std::vector<InputEvent>& batch);

  // Gyroscope readings (SDL_SENSORUPDATE of a gyro) go here; the frame gets one Gyro
  // event with the current attitude when a reading arrived since the last call.
  GyroIntegrator& gyro() { return gyro_; }
  std::optional<InputEvent> TakeGyro();
  void SetGyroSensor(int32_t instance_id) { gyro_sensor_ = instance_id; }

  void Reset();

 private:
  // One step per kind of event, appending what it means to out.
  void MouseButton(const SDL_Event& e, const WindowGeometry& g, std::vector<InputEvent>& out);
  void Finger(const SDL_Event& e, const WindowGeometry& g, std::vector<InputEvent>& out);
  void KeyDown(const SDL_Event& e, bool text_input, std::vector<InputEvent>& out);
  void Sensor(const SDL_Event& e);

  bool mouse_down_ = false;
  bool finger_down_ = false;
  int64_t finger_id_ = 0;
  int64_t touch_id_ = 0;
  GyroIntegrator gyro_;
  bool gyro_fresh_ = false;
  int32_t gyro_sensor_ = -1;
};

}  // namespace brivo::sdl
