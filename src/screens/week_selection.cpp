/*
 * Shows the weeks page by page, opens a touched week and plays the closing diploma. The shared
 * state is _base_week, the zero-based index of the page's first week: StartGame sets it from the
 * child's progress, MoveLeft and MoveRight shift it, and loadWeekGroupData must follow each change
 * to redraw the tiles. OnObjectTouched adds the tile's number to it to find the week. The diploma
 * is a chain: ShowDiploma starts the video, its end starts the animation, and a timed routine then
 * enables the button.
 */
#include "screens/week_selection.h"

#include <stdexcept>

#include "core/child_profiles.h"
#include "core/home_game_manager.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/text.h"

namespace brivo {

void WeekSelectionScript::StartGame() {
  if (HomeGameManager::instance()) HomeGameManager::instance()->StartMusic();
  try {
    audio_source = object().GetComponent<AudioSource>();
    // Without its own audio source the screen is only silent: every use checks for it.
    sound_select_episode = Resources::LoadAudio("WeekSelection/select_week");
    yellow_star = Resources::LoadSprite("Common/StarYellow");
    blue_star = Resources::LoadSprite("Common/StarBlue");
    progress_on = Resources::LoadSprite("WeekSelection/progress_on");
    progress_off = Resources::LoadSprite("WeekSelection/progress_off");
    // Integer division rounds down to the start of a page: with the first 13 weeks complete, 13 /
    // 6 is 2 and the page starts at 12, showing weeks 13 to 18. The sprites must be loaded before
    // the redraw below uses them.
    _base_week = (FindBaseWeek() / WEEKS_PER_PAGE) * WEEKS_PER_PAGE;
    Log::Info("_base_week:", _base_week);
    loadWeekGroupData();
    if (VideoPlayerCongratulations)
      VideoPlayerCongratulations->loopPointReached.Add([this](VideoPlayer* p) { OnVideoEnded(p); });
  } catch (const std::exception& e) {
    Log::Info(e.what());
  }
}

void WeekSelectionScript::Initialize(const std::string& state) {
  Log::Info("WeekSelectionScript initilizing with parameter:", state);
  if (state == "sound") {
    if (audio_source) {
      audio_source->clip = sound_select_episode;
      audio_source->Play();
    }
  } else if (state == "congratulations") {
    ShowDiploma();
  }
}

// Gives the zero-based index of the first incomplete week, so an earlier gap wins over later
// finished weeks. With all 52 complete it returns 52, which StartGame rounds down to 48, the last
// page.
int WeekSelectionScript::FindBaseWeek() const {
  HomeGameManager* m = HomeGameManager::instance();
  if (!m) return 0;
  for (int i = 0; i < HomeGameManager::PROGRAM_TOTAL_WEEKS; i++)
    if (!IsWeekComplete(m->CompletedGames, i + 1)) return i;
  return HomeGameManager::PROGRAM_TOTAL_WEEKS;
}

void WeekSelectionScript::loadWeekGroupData() {
  HomeGameManager* m = HomeGameManager::instance();
  const int total = HomeGameManager::PROGRAM_TOTAL_WEEKS;
  bool app_completed = m && m->CompletedGames.AppCompleted;
  // With 52 weeks the test is _base_week > 47, which only the last page, starting at 48, meets.
  if (ShowDiplomaButton) ShowDiplomaButton->SetActive(app_completed && _base_week > total - 5);

  for (int s = 1; s <= WEEKS_PER_PAGE; s++) {
    int i = _base_week + s - 1;
    SceneObject* tile = Weeks[static_cast<size_t>(s - 1)].get();
    // A slot past the programme is invisible, an available week opaque, any other dimmed. On base
    // 48, slots 5 and 6 give i = 52 and 53, past the end.
    float alpha = i >= total ? 0.0f : (i < GetLastAvailableProgram() ? 1.0f : 0.3f);
    Log::Info("week_number:", i);
    Log::Info("week_alpha:", alpha);
    if (!tile) continue;
    if (auto* g = tile->GetComponent<CanvasGroup>()) {
      g->alpha = alpha;
      // An invisible slot past the end must not take touches either.
      g->blocksRaycasts = alpha > 0;
    }
    if (i >= total) continue;
    if (SceneObject* n = tile->Find("Frame/WeekNumber"))
      if (auto* t = n->GetComponent<Text>()) t->text = std::to_string(i + 1);
    // The picture goes by RecordingOf, while the number and stars go by the week's place, i + 1.
    // OnObjectTouched maps the same way, so the picture matches the week that opens.
    std::string path = "WeekSelection/Images/" + PadWeek(HomeGameManager::RecordingOf(i + 1));
    Log::Info("Trying to load ", path);
    if (auto pic = Resources::LoadSprite(path))
      if (SceneObject* w = tile->Find("Mask/WeekImage"))
        if (auto* img = w->GetComponent<Image>()) img->sprite = pic;
    for (int k = 1; k <= 3; k++)
      if (SceneObject* st = tile->Find("Frame/StarImage" + std::to_string(k)))
        if (auto* img = st->GetComponent<Image>())
          img->sprite = m && IsGameCompleted(m->CompletedGames, i + 1, k) ? yellow_star : blue_star;
  }

  // Marks fill up to the current page: on base 12, p is 2 and marks 1 to 3 are lit out of 52 / 6 +
  // 1 = 9.
  int p = _base_week / WEEKS_PER_PAGE;
  if (WeekGroupIndicator)
    for (int n = 1; n <= total / WEEKS_PER_PAGE + 1; n++)
      if (SceneObject* mark = WeekGroupIndicator->Find("WeekGroup" + std::to_string(n)))
        if (auto* img = mark->GetComponent<Image>()) img->sprite = n - 1 <= p ? progress_on : progress_off;
}

void WeekSelectionScript::MoveLeft() {
  // The base is a multiple of 6, so a value of 1 or more is at least 6 and cannot drop below 0.
  if (_base_week >= 1) {
    _base_week -= WEEKS_PER_PAGE;
    loadWeekGroupData();
  }
}

void WeekSelectionScript::MoveRight() {
  // Page 42 can still move on to 48; from 48 the next would be 54, past the last week.
  if (_base_week <= 45) {
    _base_week += WEEKS_PER_PAGE;
    loadWeekGroupData();
  }
}

void WeekSelectionScript::OnObjectTouched(SceneObject*, int option_id, int) {
  if (!game_active) return;
  // Tiles count from 1: tile 3 on base 12 is week 15, and tile 5 on base 48 is 53, which is
  // refused below.
  int e = _base_week + option_id;
  if (e > HomeGameManager::PROGRAM_TOTAL_WEEKS || e > GetLastAvailableProgram() || e < 1) return;
  HomeGameManager::ActiveWeek() = HomeGameManager::RecordingOf(e);
  if (HomeGameManager::USE_LOCAL_RESOURCES())
    LoadGameSelection(false);
  else
    StartRoutine(LoadBrivoBundle(HomeGameManager::ActiveWeek()), "WeekSelectionScript.LoadBrivoBundle");
}

void WeekSelectionScript::ShowDiploma() {
  if (VideoPlayerCongratulations && VideoPlayerCongratulations->targetTexture)
    VideoPlayerCongratulations->targetTexture->Clear();
  if (VictorySection) VictorySection->SetActive(true);
  PersonaliseDiploma();
  if (VideoPlayerCongratulations) {
    // Stopping first makes a repeated showing begin at the start instead of resuming.
    VideoPlayerCongratulations->Stop();
    VideoPlayerCongratulations->Play();
  }
}

void WeekSelectionScript::OnVideoEnded(VideoPlayer*) {
  if (AnimatorCongratulations) AnimatorCongratulations->SetBool("ShowDiploma", true);
  StartRoutine(EnableHideDiploma(), "WeekSelectionScript.EnableHideDiploma");
}

// Holds the button back for two seconds after the video ends; HideDiploma disables it again, so
// the next showing starts with it off.
Routine WeekSelectionScript::EnableHideDiploma() {
  co_await WaitSeconds(2.0);
  if (DiplomaButton) DiplomaButton->interactable = true;
}

void WeekSelectionScript::HideDiploma() {
  if (AnimatorCongratulations) AnimatorCongratulations->SetBool("ShowDiploma", false);
  if (VictorySection) VictorySection->SetActive(false);
  if (DiplomaButton) DiplomaButton->interactable = false;
}

std::vector<SceneObject*> WeekSelectionScript::IdleCueTargets() const {
  auto shown = [](const Ref<SceneObject>& o) { return o && o->activeInHierarchy(); };
  if (shown(DownloadBox) || shown(VictorySection)) return {};
  if (shown(DownloadErrorBox)) {
    if (SceneObject* close = DownloadErrorBox->Find("Panel/ButtonClose")) return {close};
    return {};
  }
  for (auto& w : Weeks)
    if (shown(w)) return {w.get()};
  return {};
}

bool WeekSelectionScript::CanReplayInstruction() const {
  auto shown = [](const Ref<SceneObject>& o) { return o && o->activeInHierarchy(); };
  return sound_select_episode && audio_source && !shown(DownloadBox) && !shown(DownloadErrorBox) &&
         !shown(VictorySection);
}

void WeekSelectionScript::ReplayInstruction() {
  if (!CanReplayInstruction()) return;
  Log::Info("Replay week prompt");
  audio_source->clip = sound_select_episode;
  audio_source->Play();
}

// With children's profiles the diploma is the child's own: her picture and, when she has
// one, her name. Without a profiles file it stays as it always was.
void WeekSelectionScript::PersonaliseDiploma() {
  if (!VictorySection) return;
  SceneObject* picture = VictorySection->Find("Diploma/ChildPicture");
  SceneObject* name = VictorySection->Find("Diploma/ChildName");
  const ChildProfile* child = files::Exists(files::DataFolder() + "/profiles.xml")
                                  ? ChildProfiles::Find(ChildProfiles::Active())
                                  : nullptr;
  if (picture) {
    auto* img = picture->GetComponent<Image>();
    // Without a child, an Image or a loadable picture the sprite is null, and the whole object is
    // hidden below.
    auto sprite = child && img ? Resources::LoadSprite("Profiles/picture_" + std::to_string(child->Picture)) : nullptr;
    if (img) img->sprite = sprite;
    picture->SetActive(sprite != nullptr);
  }
  if (name) {
    auto* text = name->GetComponent<Text>();
    const bool named = child && !child->Name.empty() && text;
    if (named) text->text = ToUpperText(child->Name);
    name->SetActive(named);
  }
}

}  // namespace brivo
