/*
 * Fills the given registry by passing it to the registration function of each module in turn, from
 * the engine and core to the games; a new module joins by adding its call here.
 */
#include "app/register_game.h"

#include "components/interaction/register_interaction.h"
#include "components/reading/register_reading.h"
#include "core/register.h"
#include "games/maze/register_maze.h"
#include "games/pictures/shuffle_game.h"
#include "games/quiz/memory_game.h"
#include "engine/frame_loop.h"
#include "screens/week_selection.h"

namespace brivo {

void RegisterGameComponents(Registry& r) {
  RegisterEngineComponents(r);
  RegisterCoreComponents(r);
  RegisterInteractionComponents(r);
  RegisterReadingComponents(r);
  RegisterScreenComponents(r);
  RegisterQuizComponents(r);
  RegisterPictureComponents(r);
  RegisterMazeComponents(r);
}

}  // namespace brivo
