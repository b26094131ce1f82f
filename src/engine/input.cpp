/*
 * Hands the queued events to the frame loop and resets what holds for one frame only, while the
 * pointer, held state and attitude last until an event changes them.
 */
#include "engine/input.h"

#include "engine/engine_context.h"

namespace brivo {

Input& Input::Get() {
  return EngineContext::Current().input;
}

std::vector<InputEvent> Input::BeginFrame() {
  keys_down_.clear();
  pressed_ = released_ = false;
  auto events = std::move(queue_);
  // A moved-from vector has no promised content, hence the clear.
  queue_.clear();
  key_activity_ = false;
  for (const InputEvent& e : events)
    if (e.type == InputEvent::Type::Key || e.type == InputEvent::Type::Text ||
        e.type == InputEvent::Type::Backspace)
      key_activity_ = true;
  return events;
}

void Input::Reset() {
  queue_.clear();
  pointer_ = {};
  held_ = false;
  pressed_ = released_ = false;
  keys_down_.clear();
  key_activity_ = false;
  attitude_ = {0, 0, 0, 1};
  gyro_enabled_ = false;
  cursorVisible = true;
}

}  // namespace brivo
