/*
 * Enters the screen components in the engine's registry, each by its type together with a base
 * name.
 */
#include "core/sprite_game.h"
#include "engine/registry.h"
#include "screens/game_selection.h"
#include "screens/goodnight.h"
#include "screens/grown_ups_door.h"
#include "screens/home_screen.h"
#include "screens/parent_corner.h"
#include "screens/profile_chooser.h"
#include "screens/week_selection.h"

namespace brivo {

void RegisterScreenComponents(Registry& r) {
  r.Register<HomeScreen>("SpriteGame");
  r.Register<MainMenuScript>("SpriteGame");
  r.Register<ProgramMenuScript>("SpriteGame");
  r.Register<WeekSelectionScript>("SpriteGame");
  r.Register<GameSelectionScript>("SpriteGame");
  r.Register<ParentCornerScript>("SpriteGame");
  r.Register<GoodnightScript>("SpriteGame");
  // The empty string is for components without a named base: ProfileChooser derives from plain
  // ComponentOf, while ParentCornerScript above names SpriteGame as its base.
  r.Register<GrownUpsDoor>("");
  r.Register<AuthorModeBadge>("");
  r.Register<ProfileChooser>("");
}

}  // namespace brivo
