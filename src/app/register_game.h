#pragma once
// The composition root: the one place that knows every game, screen and component.

namespace brivo {
// Every component class of the game (manager, screens, mini-games, interaction).
void RegisterGameComponents();
}  // namespace brivo
