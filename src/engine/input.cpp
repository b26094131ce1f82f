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
  queue_.clear();
  return events;
}

void Input::Reset() {
  queue_.clear();
  pointer_ = {};
  held_ = false;
  pressed_ = released_ = false;
  keys_down_.clear();
  attitude_ = {0, 0, 0, 1};
  gyro_enabled_ = false;
  cursorVisible = true;
}

}  // namespace brivo
