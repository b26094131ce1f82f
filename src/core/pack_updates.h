#pragma once
// Keeps the week packs on the device up to date with the programme's signed index
// ("Android/index" and "Android/index.sig" beside the packs). The index is asked for when
// the week selection opens, at most once a day and only if it changed since (its ETag);
// a newer version of a cached week is then fetched in the background, and a pack that
// arrives for the week being played is handed over only between games. Offline, or with
// no index on the server, nothing changes for the child.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "packs/download.h"
#include "packs/pack_signature.h"
#include "packs/pack_store.h"
#include "packs/pack_versions.h"

namespace brivo {

class PackUpdates {
 public:
  static constexpr int64_t kCheckEverySeconds = 24 * 60 * 60;

  PackUpdates(DownloadService& service, PackStore& store, PackVersions& versions,
              std::string base_url, PackPublicKey key);

  // The week selection opened at calendar time now (seconds).
  void WeekSelectionOpened(int64_t now);
  // Every frame: takes in what arrived.
  void Poll(int64_t now);
  // Between games: the newer pack that arrived for week, once; else nullptr.
  std::shared_ptr<WeekPack> TakeUpdate(int week);

  // What the corner shows for a week on the device: its version ("" when not known) and
  // whether a newer one is published.
  struct Status {
    uint32_t version = 0;
    bool update_available = false;
  };
  Status StatusOf(int week) const;

  std::string PackUrl(int week) const;

 private:
  void TakeIndex(const std::string& text, const std::string& signature, int64_t now);
  void StartUpdates();

  DownloadService& service_;
  PackStore& store_;
  PackVersions& versions_;
  const std::string base_url_;
  const PackPublicKey key_;
  std::shared_ptr<TextRequest> index_request_, signature_request_;
  std::string index_text_, index_etag_;
  std::map<int, std::shared_ptr<DownloadRequest>> updating_;
  std::map<int, std::shared_ptr<WeekPack>> ready_;
};

}  // namespace brivo
