#pragma once
// The composition root: the one place that knows every game, screen and component.

namespace brivo {
class Registry;
// Every component class of the game (manager, screens, mini-games, interaction).
void RegisterGameComponents(Registry& r);
}  // namespace brivo
