/*
 * Finds the play button's rectangle in the scene and passes it to the page's script. The button
 * counts when it is active and a pointer at its centre would reach it or one of its children. The
 * result is compared with the last one sent, so the script is called only after a change.
 */
#include "app/web/fullscreen_area.h"

#include <emscripten.h>

#include <algorithm>
#include <array>

#include "engine/draw.h"
#include "engine/engine_context.h"
#include "engine/object.h"
#include "engine/screen.h"

namespace brivo::web {
namespace {

// Fractions of the canvas from its top-left; x0 < 0 for none.
EM_JS(void, brivo_set_fullscreen_area, (float x0, float y0, float x1, float y1), {
  if (typeof brivoTablet === 'object') brivoTablet.setFullscreenArea(x0 < 0 ? null : [x0, y0, x1, y1]);
});

// Differs from the -1 that stands for no button, so the first call reports even when there is
// none.
std::array<float, 4> last{-2, 0, 0, 0};

}  // namespace

void ReportFullscreenArea() {
  std::array<float, 4> area{-1, 0, 0, 0};
  SceneManager& scenes = EngineContext::Current().scenes;
  SceneObject* play = scenes.Find("Canvas/ButtonPlay");
  if (play && play->activeInHierarchy()) {
    Vec2 c[4];
    ObjectCorners(*play, c);
    Vec2 centre{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    // Not while something lies over it (the intro, a pop-up).
    SceneObject* hit = PickPointerTarget(scenes, centre);
    if (hit && (hit == play || play->IsAncestorOf(hit))) {
      DesignFit fit = Screen::Fit();
      Vec2 lo = fit.DesignToScreen(c[0]), hi = fit.DesignToScreen(c[2]);
      float w = static_cast<float>(std::max(1, Screen::width()));
      float h = static_cast<float>(std::max(1, Screen::height()));
      // Screen y grows upwards and the page's downwards, hence the 1 minus. With a height of 720,
      // corners at y 180 and 360 give 0.5 for the top and 0.75 for the bottom.
      area = {std::min(lo.x, hi.x) / w, 1 - std::max(lo.y, hi.y) / h, std::max(lo.x, hi.x) / w,
              1 - std::min(lo.y, hi.y) / h};
    }
  }
  if (area == last) return;
  last = area;
  brivo_set_fullscreen_area(area[0], area[1], area[2], area[3]);
}

}  // namespace brivo::web
