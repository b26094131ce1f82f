#pragma once

namespace brivo {
class Registry;
// Registers the maze screen with the scene-file registry.
void RegisterMazeComponents(Registry& r);
}  // namespace brivo
