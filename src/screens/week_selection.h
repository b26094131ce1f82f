#pragma once
// The week selection: 52 weeks six to a page with their stars, the download of a touched
// week's pack, and the diploma after the whole programme.
#include <array>
#include <memory>

#include "core/sprite_game.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "packs/download.h"
#include "engine/video_player.h"
#include "engine/widgets.h"

namespace brivo {

class WeekSelectionScript : public ComponentOf<WeekSelectionScript, SpriteGame> {
 public:
  static constexpr const char* kTypeName = "WeekSelectionScript";
  template <class B>
  static void Describe(B& b) {
    b.Field("Weeks", &WeekSelectionScript::Weeks)
        .Field("WeekGroupIndicator", &WeekSelectionScript::WeekGroupIndicator)
        .Field("VideoPlayerCongratulations", &WeekSelectionScript::VideoPlayerCongratulations)
        .Field("AnimatorCongratulations", &WeekSelectionScript::AnimatorCongratulations)
        .Field("VictorySection", &WeekSelectionScript::VictorySection)
        .Field("ShowDiplomaButton", &WeekSelectionScript::ShowDiplomaButton)
        .Field("DiplomaButton", &WeekSelectionScript::DiplomaButton)
        .Field("DownloadBox", &WeekSelectionScript::DownloadBox)
        .Field("DownloadErrorBox", &WeekSelectionScript::DownloadErrorBox)
        .Field("DownloadProgressSlider", &WeekSelectionScript::DownloadProgressSlider)
        .Field("DownloadErrorText", &WeekSelectionScript::DownloadErrorText)
        .Field("NoRoomText", &WeekSelectionScript::NoRoomText)
        .Field("DownloadPicture", &WeekSelectionScript::DownloadPicture)
        .Field("DownloadVeil", &WeekSelectionScript::DownloadVeil)
        .Field("DownloadErrorPicture", &WeekSelectionScript::DownloadErrorPicture)
        .Op("MoveLeft", &WeekSelectionScript::MoveLeft)
        .Op("MoveRight", &WeekSelectionScript::MoveRight)
        .Op("ShowDiploma", &WeekSelectionScript::ShowDiploma)
        .Op("HideDiploma", &WeekSelectionScript::HideDiploma)
        .Op("CloseDownloadError", &WeekSelectionScript::CloseDownloadError)
        .Op("CancelDownload", &WeekSelectionScript::CancelDownload);
  }
  static constexpr int WEEKS_PER_PAGE = 6;

  std::array<Ref<SceneObject>, 6> Weeks;
  Ref<SceneObject> WeekGroupIndicator;
  Ref<VideoPlayer> VideoPlayerCongratulations;
  Ref<Animator> AnimatorCongratulations;
  Ref<SceneObject> VictorySection;
  Ref<SceneObject> ShowDiplomaButton;
  Ref<Button> DiplomaButton;
  std::shared_ptr<AudioClip> sound_select_episode;
  AudioSource* audio_source = nullptr;
  std::shared_ptr<Sprite> blue_star, yellow_star, progress_on, progress_off;
  int32_t _base_week = 0;

  // Week-pack download.
  Ref<SceneObject> DownloadBox;
  Ref<SceneObject> DownloadErrorBox;
  Ref<ProgressBar> DownloadProgressSlider;
  bool bundle_downloading = false;
  // The error box's text, and what it says when the device has no room for the pack
  // ("{MB}" becomes the megabytes to free). The scene's own text serves every other failure.
  Ref<Text> DownloadErrorText;
  std::string NoRoomText;
  // Pictures and voice over words: the week's picture fills as its pack arrives (the veil
  // over the part still to come shrinks), and the error box shows and says what went
  // wrong above its sentence, which stays for the parent.
  Ref<Image> DownloadPicture;
  Ref<SceneObject> DownloadVeil;
  Ref<Image> DownloadErrorPicture;
  enum class Trouble { Network, Room, Broken };
  // No room when the device must free space; a broken pack when all of it arrived and
  // it was refused; otherwise the week could not be reached.
  static Trouble TroubleOf(const DownloadRequest& request);

  using SpriteGame::Initialize;
  using SpriteGame::StartGame;
  void StartGame() override;
  void Initialize(const std::string& state) override;
  void OnObjectTouched(SceneObject* target, int option_id, int group_id) override;
  std::vector<SceneObject*> IdleCueTargets() const override;
  // "Choose a week" again, while no box is over the weeks.
  bool CanReplayInstruction() const override;
  void ReplayInstruction() override;
  void Start() override {}  // the first frame does nothing here

  void MoveLeft();
  void MoveRight();
  void ShowDiploma();
  void PersonaliseDiploma();
  void HideDiploma();
  int GetLastAvailableProgram() const { return 52; }
  int FindBaseWeek() const;
  void loadWeekGroupData();
  void OnVideoEnded(VideoPlayer* source);
  Routine EnableHideDiploma();

  Routine LoadBrivoBundle(int week_number);
  Routine ActivateDownloadBox();
  Routine DownloadProgress(std::shared_ptr<DownloadRequest> request);
  Routine FillDownloadPicture(std::shared_ptr<DownloadRequest> request);
  void CloseDownloadError();
  // The download box's cross: stops the fetch and leaves the child on the week page, as
  // after closing the error box.
  void CancelDownload();

 private:
  void ShowDownloadError(const DownloadRequest& request);
  void Say(const std::string& key);
  std::string error_text_;  // the scene's text of the error box, kept at the first error
  int fetch_generation_ = 0;  // the latest touch's fetch; older results are dropped
  std::shared_ptr<DownloadRequest> current_request_;
  std::string current_url_;  // of current_request_
};

class Registry;
void RegisterScreenComponents(Registry& r);

}  // namespace brivo
