/*
 * Makes the interaction components known by name to the registry and adds one field to the screen
 * base from outside its own class.
 */
#include "components/interaction/register_interaction.h"

#include "components/interaction/camera_imu.h"
#include "components/interaction/flippable_object.h"
#include "components/interaction/hold_button.h"
#include "components/interaction/interactive_object.h"
#include "components/interaction/panorama_view.h"
#include "components/interaction/team_selector.h"
#include "core/sprite_game.h"
#include "engine/registry.h"

namespace brivo {

// FlippableObject passes the name of its C++ base, InteractiveObject, which is registered before
// it. Keep that name in step with the base's kTypeName.
void RegisterInteractionComponents(Registry& r) {
  r.Register<TargetObject>("");
  r.Register<InteractiveObject>("");
  r.Register<FlippableObject>("InteractiveObject");
  r.Register<CameraIMU>("");
  r.Register<PanoramaView>("");
  r.Register<HoldButton>("");
  r.Register<TeamSelector>("");
  // The screen base's own Describe cannot name TargetObject without an include cycle.
  r.AddField("SpriteGame", "targets", &SpriteGame::targets);
}

}  // namespace brivo
