#include "games/maze/exit_mark.h"

#include "engine/object.h"
#include "engine/resources.h"

namespace brivo {

void ExitMark::Start() {
  tick_ = Resources::LoadSprite("Shuffle/correct");
  cross_ = Resources::LoadSprite("Shuffle/incorrect");
  if (Mark) Mark->object().SetActive(false);
}

void ExitMark::Update() {
  if (!Game || !Mark) return;
  NodeType type = NodeType::NORMAL;
  // Judging: input is off and the path ends on an exit; ResetPath empties it again.
  const std::optional<PathNode>& head = Game->Maze.Head();
  if (!Game->playing_game && head && !Game->current_path_nodes().empty()) type = Game->GetNodeType(*head);
  bool judged = type == NodeType::FINAL_CORRECT || type == NodeType::FINAL_INCORRECT;
  SceneObject& m = Mark->object();
  if (m.activeSelf() != judged) m.SetActive(judged);
  if (!judged) return;
  Mark->sprite = type == NodeType::FINAL_CORRECT ? tick_ : cross_;
  // Where the exit's circle lies: the circles' parent holds them at the cell centre − 0.5.
  Vec2 c = PathGame::GetMatrixCoordinates(*head);
  Vec3 local{c.x - 0.5f, c.y - 0.5f, 0};
  Vec3 world = Game->CurrentPathCircles ? Game->CurrentPathCircles->TransformPoint(local) : local;
  m.SetPosition(world);
}

}  // namespace brivo
