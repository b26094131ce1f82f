#pragma once

namespace brivo {
class Registry;
// Registers the manager and the screen base with the scene-file registry.
void RegisterCoreComponents(Registry& r);
// Makes content records come from the built-in resources or the loaded week pack.
void InstallRecordSource();
}  // namespace brivo
