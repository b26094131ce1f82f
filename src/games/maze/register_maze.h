#pragma once

namespace brivo {
// Registers the maze screen with the scene-file registry.
void RegisterMazeComponents();
}  // namespace brivo
