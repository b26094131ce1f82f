/*
 * Keeps each answer button's picture, veil and mark in step with the quiz. Start loads the mark
 * sprites, hides veils and marks and calls LoadPictures, which also makes room beside the words.
 * Update then compares the quiz's state with the widgets on every call, and loads the pictures
 * again when the active week has changed.
 */
#include "games/quiz/answer_look.h"

#include <exception>
#include <string>

#include "core/home_game_manager.h"
#include "core/parent_settings.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/resources.h"

namespace brivo {

void QuizAnswerLook::Start() {
  tick_ = Resources::LoadSprite("Shuffle/correct");
  cross_ = Resources::LoadSprite("Shuffle/incorrect");
  // High contrast (a parent's setting): black words on plain white answers.
  if (Game && ParentSettings::Get().HighContrast)
    for (size_t i = 0; i < N; i++) {
      if (Game->OptionText[i]) Game->OptionText[i]->color = Color{0, 0, 0, 1};
      if (Game->OptionImage[i]) Game->OptionImage[i]->color = Color{1, 1, 1, 1};
    }
  for (auto& v : Veils)
    if (v) v->SetActive(false);
  for (auto& m : Marks)
    if (m) m->object().SetActive(false);
  LoadPictures();
}

void QuizAnswerLook::LoadPictures() {
  if (!Game) return;
  // Noted before loading, so a week without pictures is not tried again on every Update.
  loaded_week_ = HomeGameManager::ActiveWeek();
  // The text's own place is saved once, before any shift. Later weeks start from it, so shifts
  // never add up.
  if (!text_placed_) {
    for (size_t i = 0; i < N; i++)
      if (Game->OptionText[i]) {
        text_pos_[i] = Game->OptionText[i]->object().localPosition;
        text_size_[i] = Game->OptionText[i]->object().size;
      }
    text_placed_ = true;
  }
  for (size_t i = 0; i < N; i++) {
    if (!Pictures[i]) continue;
    std::shared_ptr<Sprite> pic;
    // A picture that cannot be loaded leaves pic null, which hides the image and gives the word
    // its full place back.
    try {
      pic = Game->GetBundleSprite("Memory", "option_" + std::to_string(i + 1));
    } catch (const std::exception& e) {
      Log::Info(e.what());
    }
    Pictures[i]->sprite = pic;
    Pictures[i]->object().SetActive(pic != nullptr);
    if (!Game->OptionText[i]) continue;
    SceneObject& t = Game->OptionText[i]->object();
    t.localPosition = text_pos_[i];
    t.size = text_size_[i];
    // With a shift of 80, a text at x 0 and 400 wide moves to x 80 and becomes 240 wide.
    if (pic) {
      t.localPosition.x += PictureTextShift;
      t.size.x -= PictureTextShift * 2;
    }
  }
}

void QuizAnswerLook::Update() {
  if (!Game) return;
  if (HomeGameManager::ActiveWeek() != loaded_week_) LoadPictures();
  const auto& setup = Game->setup;
  for (size_t i = 0; i < N; i++) {
    bool tried = Game->_selected_option[i];
    // Slots count from 0 and CorrectOptionNumber from 1, so slot 2 is right when the number is 3.
    bool right = tried && setup && static_cast<int>(i) + 1 == setup->CorrectOptionNumber;
    if (Veils[i]) {
      // The right answer stays bright: it is what the child found.
      bool veil = !right && !Game->OptionPressable(i);
      if (Veils[i]->activeSelf() != veil) Veils[i]->SetActive(veil);
    }
    if (Marks[i]) {
      SceneObject& m = Marks[i]->object();
      if (m.activeSelf() != tried) m.SetActive(tried);
      if (tried) Marks[i]->sprite = right ? tick_ : cross_;
    }
  }
}

}  // namespace brivo
