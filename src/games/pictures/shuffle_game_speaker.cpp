#include "games/pictures/shuffle_game.h"
#include "engine/log.h"

namespace brivo {

// From the first description on, until the win: the closing sounds are not cut off.
bool ShuffleGame::CanReplayInstruction() const {
  return game_active && intro_terminated && sound_description != nullptr;
}

void ShuffleGame::ReplayInstruction() {
  if (!CanReplayInstruction() || !audio_source) return;
  Log::Info("Replay description");
  audio_source->clip = sound_description;
  audio_source->Play();
}

}  // namespace brivo

namespace brivo {

// Once the fourth right picture is found: every right picture bursts.
std::vector<Vec3> ShuffleGame::WinPoints() const {
  if (game_active || _current_score < CORRECT_OPTIONS || !setup) return {};
  std::vector<Vec3> out;
  for (size_t i = 0; i < OptionImage.size() && i < setup->Options.size(); i++)
    if (options_selected[i] && setup->Options[i].Correct && OptionImage[i]) out.push_back(OptionImage[i]->object().position());
  return out;
}

std::vector<SceneObject*> ShuffleGame::IdleCueTargets() const {
  std::vector<SceneObject*> out;
  if (!game_active || !intro_terminated) return out;
  for (size_t i = 0; i < OptionBackground.size(); i++)
    if (!options_selected[i] && OptionBackground[i]) out.push_back(&OptionBackground[i]->object());
  return out;
}

}  // namespace brivo
