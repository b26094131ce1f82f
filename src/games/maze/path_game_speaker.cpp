#include "core/home_game_manager.h"
#include "games/maze/path_game.h"
#include "engine/log.h"

namespace brivo {

// Not while an exit is being judged: the result sounds must not be cut off.
bool PathGame::CanReplayInstruction() const { return game_active && playing_game && sound_description != nullptr; }

void PathGame::ReplayInstruction() {
  if (!CanReplayInstruction()) return;
  Log::Info("Replay description");
  Play(sound_description);
}

std::vector<Vec3> PathGame::WinPoints() const {
  const std::optional<PathNode>& head = Maze.Head();
  if (playing_game || !head || current_path_nodes().empty() || GetNodeType(*head) != NodeType::FINAL_CORRECT)
    return {};
  Vec2 c = GetMatrixCoordinates(*head);
  Vec3 local{c.x - 0.5f, c.y - 0.5f, 0};
  return {CurrentPathCircles ? CurrentPathCircles->TransformPoint(local) : local};
}

std::vector<SceneObject*> PathGame::IdleCueTargets() const {
  if (!game_active || !playing_game || HomeGameManager::EDITING_MODE()) return {};
  // Where the path goes on from: its head, or the start before it began.
  if (Maze.Head() && HeadMarker) return {HeadMarker.get()};
  if (MazeCircles[0]) return {MazeCircles[0].get()};
  return {};
}

}  // namespace brivo
