/*
 * Turns the main camera's yaw and pitch into a shift of the panorama strip. Start() records the
 * strip's resting place, and Update() adds a fresh offset to it each time, so errors do not build
 * up.
 */
#include "components/interaction/panorama_view.h"

#include <cmath>

#include "engine/engine_context.h"
#include "engine/log.h"
#include "engine/widgets.h"

namespace brivo {

void PanoramaView::Start() {
  if (!Panorama) return;
  base_position = Panorama->localPosition;
  has_base = true;
}

// With the default sizes, a yaw of 90 moves the strip 960 units left, and -90 wraps to 270 and
// moves it 2880.
Vec2 PanoramaView::OffsetFor(float yaw_deg, float pitch_deg) const {
  float yaw = std::fmod(yaw_deg, 360.0f);
  if (yaw < 0) yaw += 360.0f;
  // Signed pitch: 0 level, positive looking down, which shows the lower part of the strip.
  float pitch = std::fmod(pitch_deg, 360.0f);
  // Camera angles may come as 0 to 360, so looking up by 10 degrees can arrive as 350; it becomes
  // -10 and shifts the strip by -33.75.
  if (pitch > 180) pitch -= 360.0f;
  if (pitch < -180) pitch += 360.0f;
  return {-yaw / 360.0f * TurnWidth, pitch * PitchScale};
}

void PanoramaView::Update() {
  if (!Panorama || !has_base) return;
  Camera* cam = Camera::main(engine().scenes);
  if (!cam) return;
  Vec3 e = cam->object().eulerAngles();
  Vec2 off = OffsetFor(e.y, e.x);
  Panorama->localPosition = {base_position.x + off.x, base_position.y + off.y, base_position.z};
}

void PanoramaView::BackToProgramme() {
  Log::Info("BackToProgramme");
  engine().scenes.LoadScene("ProgramScreen");
}

}  // namespace brivo
