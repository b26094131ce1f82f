#include "core/week_fetch.h"

#include "core/home_game_manager.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "packs/download.h"
#include "packs/pack_names.h"

namespace brivo {
namespace {

Routine AwaitFetch(std::shared_ptr<DownloadRequest> request, std::function<void(const DownloadRequest&)> done) {
  do co_await NextFrame();
  while (!request->IsDone());
  done(*request);
}

}  // namespace

std::string BeginWeekFetch(DownloadService& service, int week) {
  service.SetCacheCompression(false);
  std::string url = PackAddress(HomeGameManager::content_base_url(), week);
  Log::Info("BrivoBundle Downloading from ", url);
  return url;
}

std::string InstallFetchedPack(const DownloadRequest& request) {
  std::string error = request.Error();
  std::shared_ptr<WeekPack> pack = error.empty() ? request.Pack() : nullptr;
  if (error.empty() && !pack) error = "The week pack arrived empty.";
  if (!error.empty()) return error;
  if (HomeGameManager* m = HomeGameManager::instance()) m->SetBrivoBundle(pack);
  Log::Info("Download finished Sucessefully");
  return {};
}

void WhenFetched(RoutineScheduler& routines, const void* owner, std::shared_ptr<DownloadRequest> request,
                 std::function<void(const DownloadRequest&)> done) {
  routines.Start(AwaitFetch(std::move(request), std::move(done)), owner, "WhenFetched");
}

}  // namespace brivo
