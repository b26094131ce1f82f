#pragma once
// The grown-ups' corner, behind the parent gate: the week packs on the device (with their
// size, removal one by one or all, total and free space), author mode, the partner page,
// the sound setting, every week's stars and a fresh start that keeps the old progress.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/game_settings.h"
#include "core/sprite_game.h"
#include "packs/pack_store.h"
#include "engine/widgets.h"

namespace brivo {

class ProfileChooser;

class ParentCornerScript : public ComponentOf<ParentCornerScript, SpriteGame> {
 public:
  static constexpr const char* kTypeName = "ParentCornerScript";
  template <class B>
  static void Describe(B& b) {
    b.Field("WeeksArea", &ParentCornerScript::WeeksArea)
        .Field("StorageText", &ParentCornerScript::StorageText)
        .Field("ProgressArea", &ParentCornerScript::ProgressArea)
        .Field("ResetConfirmation", &ParentCornerScript::ResetConfirmation)
        .Field("ButtonSetupMode", &ParentCornerScript::ButtonSetupMode)
        .Field("ButtonPlayMode", &ParentCornerScript::ButtonPlayMode)
        .Field("Profiles", &ParentCornerScript::Profiles)
        .Op("NextWeeks", &ParentCornerScript::NextWeeks)
        .Op("PreviousWeeks", &ParentCornerScript::PreviousWeeks)
        .Op("RemoveAllWeeks", &ParentCornerScript::RemoveAllWeeks)
        .Op("RemoveWeek", &ParentCornerScript::RemoveWeek)
        .Op("AskRemoveAllWeeks", &ParentCornerScript::AskRemoveAllWeeks)
        .Op("AskResetProgress", &ParentCornerScript::AskResetProgress)
        .Op("ConfirmResetProgress", &ParentCornerScript::ConfirmResetProgress)
        .Op("CancelResetProgress", &ParentCornerScript::CancelResetProgress)
        .Op("OpenBrivoWebpage", &ParentCornerScript::OpenBrivoWebpage)
        .Op("AskSetupMode", &ParentCornerScript::AskSetupMode)
        .Field("DownloadProgressBar", &ParentCornerScript::DownloadProgressBar)
        .Field("DownloadSummary", &ParentCornerScript::DownloadSummary)
        .Field("ButtonDownloadAll", &ParentCornerScript::ButtonDownloadAll)
        .Field("ButtonCancelDownload", &ParentCornerScript::ButtonCancelDownload)
        .Field("RangeFromText", &ParentCornerScript::RangeFromText)
        .Field("RangeToText", &ParentCornerScript::RangeToText)
        .Op("DownloadRange", &ParentCornerScript::DownloadRange)
        .Op("CancelDownload", &ParentCornerScript::CancelDownload)
        .Op("RangeFromDown", &ParentCornerScript::RangeFromDown)
        .Op("RangeFromUp", &ParentCornerScript::RangeFromUp)
        .Op("RangeToDown", &ParentCornerScript::RangeToDown)
        .Op("RangeToUp", &ParentCornerScript::RangeToUp)
        .Field("ProgressHeading", &ParentCornerScript::ProgressHeading)
        .Field("ButtonSaveProgressFile", &ParentCornerScript::ButtonSaveProgressFile)
        .Field("ButtonLoadProgressFile", &ParentCornerScript::ButtonLoadProgressFile)
        .Op("SaveProgressFile", &ParentCornerScript::SaveProgressFile)
        .Op("LoadProgressFile", &ParentCornerScript::LoadProgressFile);
  }
  static constexpr int WEEKS_PER_PAGE = 10;

  // The cache as the corner sees it (set by the app).
  static PackStore*& pack_store() { return GameSettings::Current().pack_store; }

  // How the device lets a grown-up take the progress file out and bring one back.
  using ProgressFileAccess = brivo::ProgressFileAccess;
  static ProgressFileAccess& progress_files() { return GameSettings::Current().progress_files; }

  Ref<SceneObject> WeeksArea;
  Ref<Text> StorageText;
  Ref<SceneObject> ProgressArea;
  Ref<SceneObject> ResetConfirmation;
  Ref<Image> ButtonSetupMode;
  Ref<Image> ButtonPlayMode;
  Ref<ProfileChooser> Profiles;

  using SpriteGame::Initialize;
  using SpriteGame::StartGame;
  void StartGame() override;
  void Update() override;

  // Emission numbers of the weeks whose pack is on the device, in emission order.
  std::vector<int> DownloadedWeeks() const;
  std::string VersionText(int recording) const;
  static std::string PackUrl(int emission);

  void NextWeeks();
  void PreviousWeeks();
  void RemoveWeek(int emission);  // its stars stay
  void RemoveAllWeeks();
  // The buttons ask first, naming what goes; the weeks then leave the list at once but
  // the device only when the undo has had its ten seconds.
  void AskRemoveWeek(int emission);
  void AskRemoveAllWeeks();
  void OnDestroy() override;
  void AskResetProgress();
  void ConfirmResetProgress();
  void CancelResetProgress();
  void OpenBrivoWebpage();
  // Author mode is switched on only once the grown-up has read what it does.
  void AskSetupMode();

  // Downloading many weeks for a trip: one after the other, through the same service and
  // cache as a child's touch, with one progress bar, a cancel and what failed at the end.
  Ref<ProgressBar> DownloadProgressBar;
  Ref<Text> DownloadSummary;
  Ref<SceneObject> ButtonDownloadAll;
  Ref<SceneObject> ButtonCancelDownload;
  Ref<Text> RangeFromText;
  Ref<Text> RangeToText;
  int range_from = 1, range_to = 52;  // emission numbers
  bool downloading = false;
  std::vector<int> failed_weeks;  // emission numbers of the last run
  void DownloadRange();
  void CancelDownload();
  void RangeFromDown();
  void RangeFromUp();
  void RangeToDown();
  void RangeToUp();
  Routine DownloadWeeks(int from, int to);

  void RefreshStorage();
  void RefreshProgress();

  Ref<Text> ProgressHeading;
  Ref<SceneObject> ButtonSaveProgressFile;
  Ref<SceneObject> ButtonLoadProgressFile;
  void SaveProgressFile();
  void LoadProgressFile();
  // Replaces the child's progress with a loaded file's when it reads as progress.
  bool TakeProgressFile(const std::string& bytes);

 private:
  void BuildTiles();
  void BuildProgressGrid();
  int first_ = 0;  // index into the downloaded weeks of the first tile shown
  std::vector<int> tile_weeks_;  // emission shown by each tile, 0 for none
  bool built_ = false;
  bool cancel_ = false;
  std::set<int> pending_weeks_;  // removed from the list, still on the device until the undo ends
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  void RemoveLater(std::vector<int> weeks, const std::string& what, bool all);
  void RefreshDownloadControls();
};

// "0,7 MB", "12 KB", "3,4 GB": decimal units with a decimal comma, as a parent reads them.
std::string FormatBytes(uint64_t bytes);

}  // namespace brivo
