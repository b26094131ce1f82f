#pragma once
// How the quiz's answer buttons look to a child who cannot read: a picture beside the word
// when the week pack has one ("option_1" to "option_4"), a veil while the button cannot be
// pressed, and a tick or cross once it has been judged. It only reads the quiz's state.
#include <array>
#include <memory>

#include "games/quiz/memory_game.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/widgets.h"

namespace brivo {

class QuizAnswerLook : public ComponentOf<QuizAnswerLook> {
 public:
  static constexpr const char* kTypeName = "QuizAnswerLook";
  template <class B>
  static void Describe(B& b) {
    b.Field("Game", &QuizAnswerLook::Game)
        .Field("Pictures", &QuizAnswerLook::Pictures)
        .Field("Veils", &QuizAnswerLook::Veils)
        .Field("Marks", &QuizAnswerLook::Marks)
        .Field("PictureTextShift", &QuizAnswerLook::PictureTextShift);
  }
  static constexpr size_t N = MemoryGame::TOTAL_OPTIONS;

  Ref<MemoryGame> Game;
  std::array<Ref<Image>, N> Pictures;
  std::array<Ref<SceneObject>, N> Veils;
  std::array<Ref<Image>, N> Marks;
  float PictureTextShift = 80;  // the word moves right by this much when a picture is beside it

  void Start() override;
  void Update() override;

  // Pictures of the week now loaded by the quiz: none for a pack without them.
  void LoadPictures();
  bool HasPicture(size_t i) const { return Pictures[i] && Pictures[i]->sprite != nullptr; }

 private:
  std::shared_ptr<Sprite> tick_, cross_;
  int loaded_week_ = -1;
  bool text_placed_ = false;
  std::array<Vec3, N> text_pos_{};
  std::array<Vec2, N> text_size_{};
};

}  // namespace brivo
