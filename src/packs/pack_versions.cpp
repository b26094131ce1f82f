/*
 * Remembers for each week the highest version seen with its hash, and decides by that hash alone
 * whether a pack may be installed. Observe raises the versions from an index; Admit and
 * NoteInstalled later mark the highest one as installed when a pack's hash matches. Public calls
 * take the mutex, and those that change something rewrite the whole file before they let it go.
 */
#include "packs/pack_versions.h"

#include <sstream>
#include <stdexcept>

#include "engine/files.h"
#include "engine/log.h"
#include "packs/pack_names.h"

namespace brivo {
namespace {

constexpr const char* kHeader = "brivo-pack-versions 1";

}  // namespace

// No lock is taken, as no other thread can have the object yet. A missing file simply leaves
// everything empty.
PackVersions::PackVersions(std::string file) : file_(std::move(file)) {
  if (file_.empty()) return;
  auto text = files::ReadAll(file_);
  if (!text) return;
  std::istringstream in(*text);
  std::string line;
  if (!std::getline(in, line) || line != kHeader) {
    Log::Warn("Pack versions file not understood, starting afresh: ", file_);
    // The old file stays on disk until the next save replaces it.
    return;
  }
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string what;
    l >> what;
    if (what == "checked") {
      l >> last_check_;
      // The ETag is the rest of the line, so it may contain spaces; with none, etag_ stays empty.
      std::getline(l >> std::ws, etag_);
    } else if (what == "week") {
      int week = 0;
      Week w;
      // A line that is cut short or names a week outside 1 to 52 is dropped, and the others still
      // count. If a week appears twice, the later line wins.
      if (l >> week >> w.highest >> w.sha256 >> w.installed && week >= 1 && week <= 52)
        weeks_[week] = w;
    }
  }
}

// The caller must hold mu_; locking it here again would deadlock, since std::mutex is not
// recursive.
void PackVersions::SaveLocked() {
  if (file_.empty()) return;
  std::string out = std::string(kHeader) + "\n";
  out += "checked " + std::to_string(last_check_) + " " + etag_ + "\n";
  for (const auto& [week, w] : weeks_)
    out += "week " + WeekName(week) + " " + std::to_string(w.highest) + " " + w.sha256 + " " +
           std::to_string(w.installed) + "\n";
  // A failed write is only logged: the values in memory stay in force and the next save writes
  // them all again.
  try {
    files::WriteAtomic(file_, out);
  } catch (const std::exception& e) {
    Log::Warn("Pack versions could not be saved: ", e.what());
  }
}

std::vector<int> PackVersions::Observe(const PackIndex& index) {
  std::lock_guard lock(mu_);
  std::vector<int> raised;
  for (const auto& [week, e] : index) {
    auto it = weeks_.find(week);
    // With version 3 recorded, 4 is taken and 2 refused; 3 passes silently if its hash is the
    // same. A week never seen counts as raised at any version. The installed version is left
    // alone, so it can lag behind the highest until the new pack is in.
    if (it == weeks_.end() || e.version > it->second.highest) {
      Week& w = weeks_[week];
      w.highest = e.version;
      w.sha256 = e.sha256;
      raised.push_back(week);
    } else if (e.version < it->second.highest) {
      Log::Info("Week pack downgrade refused: week ", WeekName(week), " version ", e.version,
                " offered, version ", it->second.highest, " already seen");
    } else if (e.sha256 != it->second.sha256) {
      Log::Info("Week pack index refused for week ", WeekName(week), ": version ", e.version,
                " names other bytes than before");
    }
  }
  // One save covers all raised weeks; an index with nothing newer does not touch the file.
  if (!raised.empty()) SaveLocked();
  return raised;
}

std::string PackVersions::Admit(int week, const std::string& sha256) {
  std::lock_guard lock(mu_);
  auto it = weeks_.find(week);
  // Nothing is recorded for an unknown week, so its installed version is not known later either.
  if (it == weeks_.end()) return {};
  Week& w = it->second;
  if (sha256 == w.sha256) {
    // Admitting the same pack again costs no write.
    if (w.installed != w.highest) {
      w.installed = w.highest;
      SaveLocked();
    }
    return {};
  }
  Log::Info("Week pack downgrade refused: week ", WeekName(week), " offered a pack that is not version ",
            w.highest, " (an older version, or another week's pack)");
  return "The week pack is not the programme's current one for this week (an older version, "
         "or another week's pack) and was refused.";
}

bool PackVersions::Admits(int week, const std::string& sha256) const {
  std::lock_guard lock(mu_);
  auto it = weeks_.find(week);
  return it == weeks_.end() || it->second.sha256 == sha256;
}

bool PackVersions::NoteInstalled(int week, const std::string& sha256) {
  std::lock_guard lock(mu_);
  auto it = weeks_.find(week);
  // Unlike Admit, an unknown week gives false here. An empty hash is what FileSha256 returns for
  // an unreadable file, so it must not count as a match.
  if (it == weeks_.end() || sha256.empty() || sha256 != it->second.sha256) return false;
  if (it->second.installed != it->second.highest) {
    it->second.installed = it->second.highest;
    SaveLocked();
  }
  return true;
}

std::optional<PackVersions::Week> PackVersions::Of(int week) const {
  std::lock_guard lock(mu_);
  auto it = weeks_.find(week);
  if (it == weeks_.end()) return std::nullopt;
  // A copy, so the caller can use it after the lock is gone.
  return it->second;
}

int64_t PackVersions::LastCheck() const {
  std::lock_guard lock(mu_);
  return last_check_;
}

std::string PackVersions::IndexEtag() const {
  std::lock_guard lock(mu_);
  return etag_;
}

void PackVersions::SetChecked(int64_t calendar_seconds, const std::string& etag) {
  std::lock_guard lock(mu_);
  last_check_ = calendar_seconds;
  etag_ = etag;
  // Saves on every call, even when the time and ETag are unchanged.
  SaveLocked();
}

}  // namespace brivo
