/*
 * Each SDL event goes through Translate, which hands it to the step for its kind and returns zero
 * or more engine events; Collect merges these into the frame's batch. The mouse, finger and gyro
 * state lives between calls, so one adapter must see the whole stream, presses and releases alike.
 * Sensor readings produce no event of their own: they build up in the integrator until TakeGyro is
 * called.
 */
#include "backends/sdl/input_adapter.h"

#include <SDL.h>

#include <cmath>

namespace brivo::sdl {

Vec2 WindowGeometry::FromWindow(float x, float y) const {
  // A window size of zero, or below, divides by 1 instead.
  float sx = static_cast<float>(drawable_w) / static_cast<float>(window_w > 0 ? window_w : 1);
  float sy = static_cast<float>(drawable_h) / static_cast<float>(window_h > 0 ? window_h : 1);
  // The + 1 takes the pixel's lower edge. With a window 100 high and a drawable 200 high, y = 99
  // gives 200 - 100 * 2 = 0 and y = 0 gives 198.
  return {x * sx, static_cast<float>(drawable_h) - (y + 1) * sy};
}

Vec2 WindowGeometry::FromNormalised(float x, float y) const {
  // A continuous position, so no pixel is added: y = 1 gives 0 and y = 0 gives the full drawable
  // height.
  return {x * static_cast<float>(drawable_w), (1 - y) * static_cast<float>(drawable_h)};
}

void GyroIntegrator::Add(const float rate[3], uint64_t timestamp_us) {
  // An earlier stamp must not reach the unsigned subtraction below, which would wrap to a huge
  // gap.
  if (!has_time_ || timestamp_us <= last_us_) {
    // The first reading, or a clock that went back: only a new time base.
    has_time_ = true;
    last_us_ = timestamp_us;
    return;
  }
  double dt = static_cast<double>(timestamp_us - last_us_) * 1e-6;
  // Moved on before the gap check, so that after a long pause the next reading is measured from
  // this one.
  last_us_ = timestamp_us;
  if (dt > 0.5) return;
  double wx = rate[0], wy = rate[1], wz = rate[2];
  double w = std::sqrt(wx * wx + wy * wy + wz * wz);
  double angle = w * dt;
  // No rotation; this also keeps a zero rate from the division by w.
  if (angle <= 0) return;
  // Dividing by w here makes the rate a unit axis. A rate of (0, 0, 2) over 0.01 s turns by 0.02
  // rad, giving z = sin(0.01) and a scalar part of cos(0.01).
  double s = std::sin(angle * 0.5) / w;
  Quat d{static_cast<float>(wx * s), static_cast<float>(wy * s), static_cast<float>(wz * s),
         static_cast<float>(std::cos(angle * 0.5))};
  q_ = (q_ * d).Normalized();
}

std::string InputAdapter::KeyName(int32_t k) {
  if (k >= SDLK_0 && k <= SDLK_9) return std::string(1, static_cast<char>('0' + (k - SDLK_0)));
  switch (k) {
    case SDLK_SPACE: return "space";
    case SDLK_F12: return "F12";
    case SDLK_ESCAPE: return "Escape";
    case SDLK_BACKSPACE: return "Backspace";
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return "Return";
    default: return {};
  }
}

namespace {
void AddPointer(std::vector<InputEvent>& out, InputEvent::Type t, Vec2 p) { out.push_back({t, p, {}, {}}); }
}  // namespace

void InputAdapter::MouseButton(const SDL_Event& e, const WindowGeometry& g, std::vector<InputEvent>& out) {
  if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
  if (finger_down_) return;  // a finger owns the pointer
  Vec2 p = g.FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
  if (e.type == SDL_MOUSEBUTTONDOWN) {
    if (mouse_down_) return;
    mouse_down_ = true;
    AddPointer(out, InputEvent::Type::PointerDown, p);
  } else {
    // A press ignored while a finger was down never set the flag, so its release is dropped too.
    if (!mouse_down_) return;
    mouse_down_ = false;
    AddPointer(out, InputEvent::Type::PointerUp, p);
  }
}

void InputAdapter::Finger(const SDL_Event& e, const WindowGeometry& g, std::vector<InputEvent>& out) {
  const Vec2 p = g.FromNormalised(e.tfinger.x, e.tfinger.y);
  const bool same = e.tfinger.fingerId == finger_id_ && e.tfinger.touchId == touch_id_;
  if (e.type == SDL_FINGERDOWN) {
    // The first finger is the pointer; others and the mouse wait until it lifts. A
    // second finger's press still counts where a press alone acts (a quiz answer).
    if (finger_down_ && !same) {
      // This finger's id is not stored, so its later moves and lift are ignored.
      AddPointer(out, InputEvent::Type::ExtraPress, p);
      return;
    }
    // At most one of the two flags is ever set. A finger that lands while the mouse is held stays
    // ignored until it is pressed anew.
    if (finger_down_ || mouse_down_) return;
    finger_down_ = true;
    finger_id_ = e.tfinger.fingerId;
    touch_id_ = e.tfinger.touchId;
    AddPointer(out, InputEvent::Type::PointerDown, p);
    return;
  }
  if (!finger_down_ || !same) return;
  if (e.type == SDL_FINGERUP) finger_down_ = false;
  AddPointer(out, e.type == SDL_FINGERUP ? InputEvent::Type::PointerUp : InputEvent::Type::PointerMove, p);
}

void InputAdapter::KeyDown(const SDL_Event& e, bool text_input, std::vector<InputEvent>& out) {
  std::string name = KeyName(e.key.keysym.sym);
  if (name == "Backspace") {
    // Held down, it keeps erasing.
    out.push_back({InputEvent::Type::Backspace, {}, {}, {}});
    // The first press goes on to give a Key event as well; repeats give only Backspace.
    if (e.key.repeat) return;
  }
  if (name.empty() || e.key.repeat) return;
  // In a text field, digits and space are typed: the game must not also take them as
  // key presses (the "9" and "0" keys change scenes).
  bool types_text = name.size() == 1 || name == "space";
  if (text_input && types_text) return;
  out.push_back({InputEvent::Type::Key, {}, name, {}});
}

void InputAdapter::Sensor(const SDL_Event& e) {
  if (gyro_sensor_ < 0 || e.sensor.which != gyro_sensor_) return;
  // Without a sensor time, the event's milliseconds serve, widened before multiplying so that they
  // cannot overflow 32 bits.
  uint64_t ts = e.sensor.timestamp_us ? e.sensor.timestamp_us : static_cast<uint64_t>(e.sensor.timestamp) * 1000;
  gyro_.Add(e.sensor.data, ts);
  gyro_fresh_ = true;
}

std::vector<InputEvent> InputAdapter::Translate(const SDL_Event& e, const WindowGeometry& g, bool text_input) {
  std::vector<InputEvent> out;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: MouseButton(e, g, out); break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || finger_down_) break;
      AddPointer(out, InputEvent::Type::PointerMove,
                 g.FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: Finger(e, g, out); break;
    case SDL_KEYDOWN: KeyDown(e, text_input, out); break;
    case SDL_TEXTINPUT:
      if (text_input && e.text.text[0]) out.push_back({InputEvent::Type::Text, {}, e.text.text, {}});
      break;
    case SDL_QUIT: out.push_back({InputEvent::Type::Quit, {}, {}, {}}); break;
    case SDL_SENSORUPDATE: Sensor(e); break;
    default: break;
  }
  return out;
}

void InputAdapter::Collect(const SDL_Event& e, const WindowGeometry& g, bool text_input,
                           std::vector<InputEvent>& batch) {
  for (auto& ev : Translate(e, g, text_input)) {
    // Only neighbours merge, so a press keeps its place: move A, move B, down, move C becomes move
    // B, down, move C.
    if (ev.type == InputEvent::Type::PointerMove && !batch.empty() &&
        batch.back().type == InputEvent::Type::PointerMove) {
      batch.back() = std::move(ev);
    } else {
      batch.push_back(std::move(ev));
    }
  }
}

std::optional<InputEvent> InputAdapter::TakeGyro() {
  if (!gyro_fresh_) return std::nullopt;
  // Several readings between calls give one event, and no turn is lost, as the attitude is
  // cumulative.
  gyro_fresh_ = false;
  InputEvent ev{InputEvent::Type::Gyro, {}, {}, gyro_.attitude()};
  return ev;
}

// Sends no PointerUp for a pointer still held, whose later release is then ignored. The chosen
// gyro sensor is kept.
void InputAdapter::Reset() {
  mouse_down_ = finger_down_ = false;
  finger_id_ = touch_id_ = 0;
  gyro_.Reset();
  gyro_fresh_ = false;
}

}  // namespace brivo::sdl
