// The week-pack download of the week selection: a delayed progress box, progress lines
// every half second, an error box, and the pack handed to the manager.
#include <algorithm>

#include "core/home_game_manager.h"
#include "core/week_fetch.h"
#include "engine/log.h"
#include "packs/week_pack.h"
#include "engine/resources.h"
#include "screens/week_selection.h"

namespace brivo {

Routine WeekSelectionScript::LoadBrivoBundle(int week_number) {
  int generation = ++fetch_generation_;
  StartRoutine(ActivateDownloadBox(), "WeekSelectionScript.ActivateDownloadBox");
  Log::Info("LoadBrivoBundle Week:", week_number);
  DownloadService* service = HomeGameManager::download_service();
  if (!service) {
    Log::Error("No download service: the week pack cannot be fetched");
    co_return;
  }
  std::string url = BeginWeekFetch(*service, week_number);
  std::shared_ptr<DownloadRequest> request;
  bundle_downloading = true;
  if (current_request_ && current_url_ == url) {
    // The same week touched again: this routine takes over the running fetch.
    request = current_request_;
  } else {
    // A later touch wins: the fetch it replaces stops now instead of holding the worker.
    if (current_request_) current_request_->Cancel();
    request = service->Fetch(url, 0);
    current_request_ = request;
    current_url_ = url;
    StartRoutine(DownloadProgress(request), "WeekSelectionScript.DownloadProgress");
  }
  if (DownloadPicture) {
    DownloadPicture->sprite = Resources::LoadSprite("WeekSelection/Images/" + PadWeek(week_number));
    StartRoutine(FillDownloadPicture(request), "WeekSelectionScript.FillDownloadPicture");
  }
  while (!request->IsDone()) co_await NextFrame();

  if (generation != fetch_generation_) {
    // A later touch started another fetch: its week is the active one, this pack is not used.
    Log::Info("Download superseded: week ", week_number);
    co_return;
  }
  bundle_downloading = false;
  current_request_.reset();
  if (std::string error = InstallFetchedPack(*request); !error.empty()) {
    Log::Info(error);
    if (DownloadBox) DownloadBox->SetActive(false);
    ShowDownloadError(*request);
    co_return;
  }
  LoadGameSelection(false);
}

Routine WeekSelectionScript::ActivateDownloadBox() {
  co_await WaitSeconds(0.25);
  if (bundle_downloading && DownloadBox) {
    DownloadBox->SetActive(true);
    Say("WeekSelection/wait");
  }
}

void WeekSelectionScript::Say(const std::string& key) {
  if (!audio_source) return;
  auto clip = Resources::LoadAudio(key);
  if (!clip) return;  // content without the voice keeps the box silent
  audio_source->clip = clip;
  audio_source->Play();
}

Routine WeekSelectionScript::FillDownloadPicture(std::shared_ptr<DownloadRequest> request) {
  // Every frame, so the picture grows smoothly; the veil's full height is the picture's.
  const float full = DownloadPicture ? DownloadPicture->object().size.y : 0;
  while (request == current_request_ && DownloadVeil) {
    const float p = std::clamp(request->Progress(), 0.0f, 1.0f);
    DownloadVeil->size.y = full * (1 - p);
    DownloadVeil->SetActive(p < 1);
    if (request->IsDone()) break;
    co_await NextFrame();
  }
}

WeekSelectionScript::Trouble WeekSelectionScript::TroubleOf(const DownloadRequest& request) {
  if (request.BytesToFree() > 0) return Trouble::Room;
  if (request.Progress() >= 1) return Trouble::Broken;
  return Trouble::Network;
}

Routine WeekSelectionScript::DownloadProgress(std::shared_ptr<DownloadRequest> request) {
  while (bundle_downloading && request == current_request_) {
    float p = request->Progress();
    if (DownloadProgressSlider) DownloadProgressSlider->value = p;
    Log::Info("Downloading : ", p * 100, "%");
    co_await WaitSeconds(0.5);
  }
}

void WeekSelectionScript::ShowDownloadError(const DownloadRequest& request) {
  if (DownloadErrorText) {
    if (error_text_.empty()) error_text_ = DownloadErrorText->text;
    std::string text = error_text_;
    if (uint64_t need = request.BytesToFree(); need > 0 && !NoRoomText.empty()) {
      text = NoRoomText;
      const uint64_t mb = (need + (1 << 20) - 1) >> 20;
      if (auto at = text.find("{MB}"); at != std::string::npos)
        text.replace(at, 4, std::to_string(mb));
    }
    DownloadErrorText->text = text;
  }
  const char* kind = "network";
  switch (TroubleOf(request)) {
    case Trouble::Room: kind = "room"; break;
    case Trouble::Broken: kind = "broken"; break;
    case Trouble::Network: break;
  }
  if (DownloadErrorPicture) DownloadErrorPicture->sprite = Resources::LoadSprite(std::string("WeekSelection/trouble_") + kind);
  if (DownloadErrorBox) DownloadErrorBox->SetActive(true);
  Say(std::string("WeekSelection/say_") + kind);
}

void WeekSelectionScript::CloseDownloadError() {
  if (DownloadErrorBox) DownloadErrorBox->SetActive(false);
}

void WeekSelectionScript::CancelDownload() {
  if (!current_request_) {
    if (DownloadBox) DownloadBox->SetActive(false);
    return;
  }
  Log::Info("Download cancelled: week ", HomeGameManager::ActiveWeek());
  current_request_->Cancel();
  current_request_.reset();
  ++fetch_generation_;  // the waiting routine drops whatever the request ends with
  bundle_downloading = false;
  if (DownloadBox) DownloadBox->SetActive(false);
}

}  // namespace brivo
