#pragma once

namespace brivo {
// Registers the manager and the screen base with the scene-file registry.
void RegisterCoreComponents();
// Makes content records come from the built-in resources or the loaded week pack.
void InstallRecordSource();
}  // namespace brivo

namespace brivo {
// Every component class of the game (manager, screens, mini-games, interaction).
void RegisterGameComponents();
}  // namespace brivo
