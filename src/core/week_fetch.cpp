#include "core/week_fetch.h"

#include "core/home_game_manager.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "packs/download.h"
#include "packs/pack_names.h"

namespace brivo {
namespace {

// A member coroutine: clang 14 cannot build a free one with fuzzing and sanitizers together.
// The frame keeps its own waiter alive through self.
struct FetchWait {
  std::shared_ptr<DownloadRequest> request;
  std::function<void(const DownloadRequest&)> done;

  Routine Run(std::shared_ptr<FetchWait> self) {
    // Never in the frame that started it: the caller's own call has returned by then.
    co_await NextFrame();
    while (!request->IsDone()) co_await NextFrame();
    done(*request);
  }
};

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
  auto wait = std::make_shared<FetchWait>(FetchWait{std::move(request), std::move(done)});
  routines.Start(wait->Run(wait), owner, "WhenFetched");
}

}  // namespace brivo
