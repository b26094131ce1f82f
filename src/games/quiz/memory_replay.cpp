#include "games/quiz/memory_game.h"
#include "engine/log.h"

namespace brivo {

bool MemoryGame::CanReplayInstruction() const {
  return game_active && animation_ready && setup.has_value() && VideoPlayerQuestion &&
         VideoPlayerQuestion->HasClip() && _current_state == MemoryGameStates::AWAITING_ANSWER;
}

// The question clip was stopped and prepared again when the loop took over, so it starts
// from its beginning; its end leads back to the loop as the first time. Options already
// shown stay shown and can be touched, so the replay never holds a child up.
void MemoryGame::ReplayInstruction() {
  if (!CanReplayInstruction()) return;
  Log::Info("Replay question");
  _current_state = MemoryGameStates::ASKING_QUESTION;
  VideoPlayerQuestion->Stop();
  SetAnimationFlag(true);
  animation_ready = false;
  StartVideoPlayer(VideoPlayerQuestion.get());
  StartRoutine(EnableAnimation(), "MemoryGame.EnableAnimation");
  timer.Restart();
}

bool MemoryGame::OptionPressable(size_t i) const {
  if (i >= static_cast<size_t>(TOTAL_OPTIONS) || !game_active || _selected_option[i]) return false;
  // A closed gate refuses only during an answer; a clip change keeps the touch.
  if (!animation_ready && answering_) return false;
  bool all_visible = _question_current_step >= TOTAL_OPTIONS + 1;
  return _current_state == MemoryGameStates::AWAITING_ANSWER ||
         (_current_state == MemoryGameStates::ASKING_QUESTION && all_visible);
}

}  // namespace brivo

namespace brivo {

std::vector<Vec3> MemoryGame::WinPoints() const {
  if (!game_won || !setup) return {};
  int n = setup->CorrectOptionNumber;
  if (n < 1 || n > TOTAL_OPTIONS || !OptionImage[static_cast<size_t>(n - 1)]) return {};
  return {OptionImage[static_cast<size_t>(n - 1)]->object().position()};
}

std::vector<SceneObject*> MemoryGame::IdleCueTargets() const {
  std::vector<SceneObject*> out;
  if (!game_active) return out;
  if (_current_state == MemoryGameStates::GAME_INTRO) {
    if (IntroGroup && IntroGroup->activeInHierarchy())
      if (SceneObject* start = IntroGroup->Find("ButtonStart")) out.push_back(start);
    return out;
  }
  // Every answer still open, in turn: the hand never gives the right one away.
  for (size_t i = 0; i < static_cast<size_t>(TOTAL_OPTIONS); i++)
    if (OptionPressable(i) && OptionCanvas[i]) out.push_back(&OptionCanvas[i]->object());
  return out;
}

}  // namespace brivo
