/*
 * Plays one round of picking pictures, from loading the week to leaving the screen. StartGame
 * loads the sounds and marks, then loadWeekData fills the slots and starts PlayDescription, which
 * opens the two gates that OnObjectTouched checks. Each first touch of a picture is judged there,
 * and a right one goes through UpdateScore, which starts EndGame at the fourth. The single audio
 * source is shared, so each sound replaces the one before it.
 */
#include "games/pictures/shuffle_game.h"

#include <stdexcept>

#include "core/home_game_manager.h"
#include "core/setup_record.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/resources.h"
#include "engine/text.h"

namespace brivo {

void RegisterPictureComponents(Registry& r) { r.Register<ShuffleGame>("SpriteGame"); }

void ShuffleGame::StartGame() {
  if (Configuration) Configuration->SetActive(HomeGameManager::EDITING_MODE());
  try {
    audio_source = object().GetComponent<AudioSource>();
    // Without its own audio source the screen is only silent: every use checks for it.
    sound_correct = Resources::LoadAudio("Sounds/correct");
    sound_error = Resources::LoadAudio("Sounds/error");
    sound_victory = Resources::LoadAudio("Sounds/victory");
    // The description must be loaded before loadWeekData, because the routine started there plays
    // it.
    sound_description = GetBundleAudioClip("Shuffle", "shuffle_description_" + PadWeek(HomeGameManager::ActiveWeek()));
    correct_answer = Resources::LoadSprite("Shuffle/correct");
    wrong_answer = Resources::LoadSprite("Shuffle/incorrect");
    loadWeekData(HomeGameManager::ActiveWeek());
    UpdateScore();
  } catch (const std::exception& e) {
    Log::Info(e.what());
  }
}

// The week's pictures are shown in these: without them there is nothing to choose.
std::vector<std::string> ShuffleGame::MissingFields() const {
  std::vector<std::string> missing;
  // Only these are reported, since the other widgets are checked for null where they are used.
  for (size_t i = 0; i < OptionImage.size(); i++)
    if (!OptionImage[i]) missing.push_back("OptionImage[" + std::to_string(i) + "]");
  return missing;
}

void ShuffleGame::Start() {
  SpriteGame::Start();
  if (HomeGameManager::instance()) HomeGameManager::instance()->StopMusic();
}

// Throws when the record is missing or short, before PlayDescription is started. With 10 options,
// slots 0 to 9 are already filled when i = 10 throws.
void ShuffleGame::loadWeekData(int week) {
  HomeGameManager::ActiveWeek() = week;
  std::string nn = PadWeek(week);
  // The configuration panel shows the week, so that its save writes this week's record.
  if (TextWeekNumber) TextWeekNumber->text = nn;
  setup = ShuffleGameSetup::loadXml("WeekPacks/" + nn + "/Shuffle", "shuffle_" + nn);
  if (!setup) throw std::runtime_error("CONFIGURATION FILE NOT FOUND!");
  if (ObjectiveText) ObjectiveText->text = ToUpperText(setup->Objective);
  for (int i = 0; i < TOTAL_OPTIONS; i++) {
    // A short record stops here, leaving the game inert, as a missing one does.
    if (static_cast<size_t>(i) >= setup->Options.size())
      throw std::runtime_error("Shuffle record has only " + std::to_string(setup->Options.size()) + " options");
    options_selected[static_cast<size_t>(i)] = false;
    if (auto& bg = OptionBackground[static_cast<size_t>(i)]) bg->color = RingColorNormal;
    auto picture = GetBundleSprite("Shuffle", setup->Options[static_cast<size_t>(i)].FileName);
    if (auto& img = OptionImage[static_cast<size_t>(i)]) img->sprite = picture;
  }
  sound_congratulations = Resources::LoadAudio("Shuffle/" + setup->FinalAudio);
  _current_score = 0;
  StartRoutine(PlayDescription(), "ShuffleGame.PlayDescription");
}

// Touches are refused during the first 1.4 seconds. Both flags are set before the sound starts, so
// the child may answer while the description is still playing.
Routine ShuffleGame::PlayDescription() {
  co_await WaitSeconds(1.4);
  intro_terminated = true;
  game_active = true;
  if (audio_source) {
    audio_source->clip = sound_description;
    audio_source->Play();
  }
}

void ShuffleGame::OnObjectTouched(SceneObject*, int option_id, int group_id) {
  Log::Info("OnObjectTouched: ID:", option_id, "  GROUP:", group_id);
  // Ids count from 1 and slots from 0: id 12 is slot 11, while 0 and 13 are dropped here.
  if (!game_active || !intro_terminated || option_id < 1 || option_id > TOTAL_OPTIONS || !setup) return;
  size_t i = static_cast<size_t>(option_id - 1);
  if (options_selected[i]) return;
  // Marked before judging, so no picture counts twice. A wrong pick is used up too, but costs no
  // points.
  options_selected[i] = true;
  std::shared_ptr<AudioClip> sound;
  if (setup->Options[i].Correct) {
    sound = sound_correct;
    if (OptionBackground[i]) OptionBackground[i]->color = RingColorCorrect;
    if (OptionResult[i]) {
      OptionResult[i]->sprite = correct_answer;
      OptionResult[i]->color = {1, 1, 1, 1};
    }
    _current_score++;
    UpdateScore();
  } else {
    sound = sound_error;
    if (OptionBackground[i]) OptionBackground[i]->color = RingColorWrong;
    if (OptionResult[i]) {
      OptionResult[i]->sprite = wrong_answer;
      OptionResult[i]->color = {1, 1, 1, 1};
    }
  }
  if (audio_source) {
    audio_source->clip = sound;
    audio_source->Play();
  }
}

// Colours only the mark of the newest point: score 3 colours mark 2, and the 0 passed at the start
// colours none. It must therefore run after every single increase. Another call at full score
// would start EndGame again.
void ShuffleGame::UpdateScore() {
  Log::Info("UpdateScore:", _current_score);
  if (_current_score >= 1 && _current_score <= CORRECT_OPTIONS)
    if (auto& mark = ScoreCounter[static_cast<size_t>(_current_score - 1)]) mark->color = RingColorCorrect;
  if (_current_score >= CORRECT_OPTIONS) StartRoutine(EndGame(), "ShuffleGame.EndGame");
}

Routine ShuffleGame::EndGame() {
  game_active = false;
  // Leaves the sound of the last right pick a second to be heard before the source changes clip.
  co_await WaitSeconds(1.0);
  if (audio_source) {
    audio_source->clip = sound_victory;
    audio_source->Play();
  }
  co_await WaitSeconds(2.2);
  if (audio_source) {
    audio_source->clip = sound_congratulations;
    audio_source->Play();
  }
  co_await WaitSeconds(4.5);
  TerminateGame(true);
}

void ShuffleGame::OnAuthorModeEnded() {
  if (Configuration) Configuration->SetActive(false);
}

void ShuffleGame::ClickSaveWeekData() {
  ShuffleGameSetup t;
  for (int i = 0; i < TOTAL_OPTIONS; i++) t.Options[static_cast<size_t>(i)] = ShuffleOption("file_" + std::to_string(i + 1), false);
  t.Objective = "Ajuda o brivo a achar cenas!";
  t.FinalAudio = "meh";
  setup = t;
  SaveSetupRecord(*setup, "shuffle_", WeekFieldNumber(TextWeekNumber.get()));
}

}  // namespace brivo
