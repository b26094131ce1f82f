#pragma once
// A tick or a cross on the exit the path has reached, for as long as the maze judges it:
// right and wrong are told by shape as well as by the path's colour.
#include <memory>

#include "games/maze/path_game.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/widgets.h"

namespace brivo {

class ExitMark : public ComponentOf<ExitMark> {
 public:
  static constexpr const char* kTypeName = "ExitMark";
  template <class B>
  static void Describe(B& b) {
    b.Field("Game", &ExitMark::Game).Field("Mark", &ExitMark::Mark);
  }
  Ref<PathGame> Game;
  Ref<Image> Mark;

  void Start() override;
  void Update() override;

 private:
  std::shared_ptr<Sprite> tick_, cross_;
};

}  // namespace brivo
