#pragma once
// A week's pack fetched and handed to the manager: the one way for the start scene and
// the week selection, so both log, refuse and install a pack alike.
#include <functional>
#include <memory>
#include <string>

namespace brivo {

class DownloadRequest;
class DownloadService;
class RoutineScheduler;

// Readies the service for a week's pack (kept uncompressed in the cache, the way packs are
// played) and logs the fetch; returns the pack's address on the run's content server, for
// the caller to fetch or to find the fetch already running for it.
std::string BeginWeekFetch(DownloadService& service, int week);

// A finished fetch: its pack becomes the manager's and the result is empty; otherwise the
// reason, and the manager keeps the pack it had.
std::string InstallFetchedPack(const DownloadRequest& request);

// Calls done once the request is done, on the main thread in the frame loop (the routines'
// step of a later frame, never inside this call). Stopped with owner's routines.
void WhenFetched(RoutineScheduler& routines, const void* owner, std::shared_ptr<DownloadRequest> request,
                 std::function<void(const DownloadRequest&)> done);

}  // namespace brivo
