/*
 * Runs the update check as a chain of requests that Poll moves on without waiting. Opening the
 * week selection asks for the index; its arrival starts the signature request, and only a verified
 * index reaches the version records. StartUpdates then compares those records with the cached
 * packs and starts downloads. A week moves from updating_ to ready_ when its pack arrives, and
 * leaves ready_ through TakeUpdate.
 */
#include "core/pack_updates.h"

#include "engine/log.h"
#include "packs/pack_index.h"
#include "packs/pack_names.h"

namespace brivo {
namespace {

constexpr uint64_t kMaxIndexBytes = 64 * 1024;

}  // namespace

PackUpdates::PackUpdates(DownloadService& service, PackStore& store, PackVersions& versions,
                         std::string base_url, PackPublicKey key)
    : service_(service), store_(store), versions_(versions), base_url_(std::move(base_url)), key_(key) {}

std::string PackUpdates::PackUrl(int week) const { return PackAddress(base_url_, week); }

void PackUpdates::WeekSelectionOpened(int64_t now) {
  if (index_request_ || signature_request_) return;  // already asking
  const int64_t last = versions_.LastCheck();
  // With a last check at 100000, an opening at 186399 is skipped and one at 186400 asks again. A
  // last check later than now, as after the clock was set back, does not block asking.
  if (last > 0 && now >= last && now - last < kCheckEverySeconds) return;
  index_request_ = service_.FetchText(PackIndexAddress(base_url_), kMaxIndexBytes, versions_.IndexEtag());
}

void PackUpdates::Poll(int64_t now) {
  if (index_request_ && index_request_->IsDone()) {
    // Moving the request out leaves the member null, which lets a later opening ask again.
    auto r = std::move(index_request_);
    if (!r->Error().empty() && r->Answered()) {
      // A server without an index: the packs are taken as they are, and asked about again
      // a day later.
      Log::Info("Pack index not published: ", r->Error());
      versions_.SetChecked(now, versions_.IndexEtag());
    } else if (!r->Error().empty()) {
      // No check time is recorded here, so the next opening of the week selection tries again.
      Log::Info("Pack index not checked: ", r->Error());
    } else if (r->NotModified()) {
      Log::Info("Pack index unchanged since the last check");
      versions_.SetChecked(now, versions_.IndexEtag());
      // An unchanged index can still leave work: a pack may have been cached since, or an earlier
      // download may have failed.
      StartUpdates();
    } else {
      // Held until the signature arrives, since it is checked against exactly these bytes.
      index_text_ = r->Text();
      index_etag_ = r->Etag();
      signature_request_ = service_.FetchText(PackIndexSignatureAddress(base_url_), 4096, {});
    }
  }
  if (signature_request_ && signature_request_->IsDone()) {
    auto r = std::move(signature_request_);
    if (!r->Error().empty())
      Log::Info("Pack index refused: its signature could not be fetched: ", r->Error());
    else
      TakeIndex(index_text_, r->Text(), now);
  }
  for (auto it = updating_.begin(); it != updating_.end();) {
    if (!it->second->IsDone()) {
      ++it;
      continue;
    }
    const int week = it->first;
    if (auto pack = it->second->Pack()) {
      Log::Info("Week pack update ready: week ", WeekName(week), " version ", StatusOf(week).version);
      ready_[week] = std::move(pack);
    } else {
      Log::Info("Week pack update failed, the cached pack stays: week ", WeekName(week), ": ",
                it->second->Error());
    }
    // Finished either way. After a failure the week is in neither map, so a later StartUpdates can
    // request it again.
    it = updating_.erase(it);
  }
}

void PackUpdates::TakeIndex(const std::string& text, const std::string& signature, int64_t now) {
  // Checked before parsing, so the parser sees only bytes whose signature held.
  if (std::string why = VerifySignedBytes(text, signature, key_); !why.empty()) {
    Log::Info("Pack index refused: ", why);
    return;
  }
  std::string error;
  auto index = ParsePackIndex(text, &error);
  if (!index) {
    Log::Info("Pack index refused: ", error);
    return;
  }
  std::vector<int> raised = versions_.Observe(*index);
  // The new ETag is stored only once the index is accepted; stored earlier, a refused index could
  // come back as "not modified" and never be read.
  versions_.SetChecked(now, index_etag_);
  Log::Info("Pack index checked: ", index->size(), " weeks, ", raised.size(), " at a newer version");
  StartUpdates();
}

void PackUpdates::StartUpdates() {
  for (int week = 1; week <= 52; ++week) {
    auto seen = versions_.Of(week);
    if (!seen || updating_.count(week) || ready_.count(week)) continue;
    const std::string url = PackUrl(week);
    if (!store_.CachedSize(url, 0)) continue;  // only weeks on the device are kept fresh
    // A pack cached before any index was seen: its version is that of its bytes.
    if (seen->installed == 0 && versions_.NoteInstalled(week, store_.CachedSha256(url, 0))) continue;
    // Asked afresh, because NoteInstalled above may have changed the record since seen was read.
    if (versions_.Of(week)->installed >= seen->highest) continue;
    auto request = service_.Refresh(url, 0);
    // No request was given, so the remaining weeks wait for the next StartUpdates too.
    if (!request) return;
    Log::Info("Week pack update started in the background: week ", WeekName(week), " version ", seen->highest);
    updating_[week] = std::move(request);
  }
}

std::shared_ptr<WeekPack> PackUpdates::TakeUpdate(int week) {
  auto it = ready_.find(week);
  if (it == ready_.end()) return nullptr;
  auto pack = std::move(it->second);
  ready_.erase(it);
  return pack;
}

PackUpdates::Status PackUpdates::StatusOf(int week) const {
  Status s;
  if (auto seen = versions_.Of(week)) {
    s.version = seen->installed;
    s.update_available = seen->installed < seen->highest;
  }
  return s;
}

}  // namespace brivo
