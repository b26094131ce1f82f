/*
 * Holds the current engine's pixel size at 1 or more in both directions, which keeps Screen::Fit
 * from dividing by zero, and fits a design area into a screen.
 */
#include "engine/screen.h"

#include "engine/engine_context.h"

namespace brivo {

int Screen::width() { return EngineContext::Current().screen.width; }
int Screen::height() { return EngineContext::Current().screen.height; }
void Screen::SetSize(int w, int h) {
  ScreenSize& s = EngineContext::Current().screen;
  s.width = w > 0 ? w : 1;
  s.height = h > 0 ? h : 1;
}

DesignFit DesignFit::For(int w, int h, int base_w, int base_h) {
  DesignFit f;
  float base_ratio = static_cast<float>(base_w) / static_cast<float>(base_h);
  float screen_ratio = static_cast<float>(w) / static_cast<float>(h);
  // A relatively narrow screen is limited by its width: 960 x 720 gives zoom 1920 / 960 = 2 and
  // offset (0, (720 - 540) / 2) = (0, 90).
  if (base_ratio > screen_ratio) {
    f.zoom = static_cast<float>(base_w) / static_cast<float>(w);
    f.offset = {0, (static_cast<float>(h) - static_cast<float>(base_h) / f.zoom) * 0.5f};
  } else {
    f.zoom = static_cast<float>(base_h) / static_cast<float>(h);
    f.offset = {(static_cast<float>(w) - static_cast<float>(base_w) / f.zoom) * 0.5f, 0};
  }
  return f;
}

}  // namespace brivo
