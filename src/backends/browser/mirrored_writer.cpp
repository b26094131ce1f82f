/*
 * Writes a save to the in-memory file system and syncs the mirrored folders before returning; a
 * failure waits in failed_ until ReportFailures hands it to its handler. SyncAll serves saves,
 * flushes and the look at each frame, with mirrors_ and wait_frames_ matched by index. A refusal
 * starts a folder's wait, which the frames count down and a save or flush ignores.
 */
#include "backends/browser/mirrored_writer.h"

#include <exception>

#include "engine/files.h"
#include "engine/log.h"

namespace brivo::web {

void MirroredFileWriter::Save(std::string path, std::string data, Failed on_failure) {
  std::string why;
  try {
    files::WriteAtomic(path, data);
    why = SyncAll(true);
  } catch (const std::exception& e) {
    why = e.what();
  }
  if (!why.empty()) failed_.emplace_back(std::move(on_failure), std::move(why));
}

void MirroredFileWriter::ReportFailures() {
  const uint64_t changes = files::ChangeCount();
  const bool look = changes != seen_changes_ || ++quiet_frames_ >= kRescanFrames;
  if (look) {
    seen_changes_ = changes;
    quiet_frames_ = 0;
  }
  // A store that keeps refusing is logged once, not every frame.
  std::string why = SyncAll(false, look);
  if (!why.empty() && why != last_logged_) Log::Info("The browser's storage did not take the files: ", why);
  if (!why.empty()) last_logged_ = why;
  std::vector<std::pair<Failed, std::string>> failed;
  // Swapped out first, since a handler that saves again may append to failed_ while the loop runs.
  failed.swap(failed_);
  for (auto& [handler, reason] : failed)
    if (handler) handler(reason);
}

void MirroredFileWriter::Flush() { SyncAll(true); }

std::string MirroredFileWriter::SyncAll(bool now, bool look) {
  std::string first;
  for (size_t i = 0; i < mirrors_.size(); i++) {
    if (!now && wait_frames_[i] > 0) {
      // A refused store is asked again at the first look once its wait is over.
      wait_frames_[i]--;
      continue;
    }
    if (!now && !look) continue;
    std::string error;
    if (mirrors_[i]->Sync(&error)) {
      wait_frames_[i] = 0;
      continue;
    }
    wait_frames_[i] = kRetryFrames;
    if (first.empty()) first = error;
  }
  return first;
}

}  // namespace brivo::web
