#pragma once
// The maze's hint, for a child who has missed twice: the first cells of the right way glow
// and a hand traces them, over and over, until the finger comes down; the glow stays for
// the try. It only draws: the maze's rules and judging do not see it.
#include <vector>

#include "games/maze/path_game_setup.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace brivo {

class SceneObject;

class MazeHint {
 public:
  static constexpr size_t kCells = 6;
  static constexpr double kTraceSeconds = 2.0;

  // `parent` is where the path's circles go; `centres` the cells' centres in its space.
  void Show(SceneObject* parent, const std::vector<Vec2>& centres, double now);
  void Hide();
  // Moves the hand and pulses the glow; the hand goes while a finger is down.
  void Update(double now, bool finger_down);

  bool shown() const { return holder_.get() != nullptr; }
  size_t glowing() const { return glows_.size(); }
  SceneObject* hand() const { return hand_.get(); }

 private:
  Ref<SceneObject> holder_, hand_;
  std::vector<Ref<SceneObject>> glows_;
  std::vector<Vec2> centres_;
  double started_ = 0;
  bool turned_ = false;  // the hand points down from above all along the way
};

}  // namespace brivo
