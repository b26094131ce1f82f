/*
 * Writes files and then syncs the folder mirrors that carry them to the browser's storage. Save
 * only queues a failure; the handlers run at the next ReportFailures, which also syncs again.
 */
#include "platform/web/mirrored_writer.h"

#include <exception>

#include "platform/files.h"
#include "platform/log.h"

namespace brivo::web {

void MirroredFileWriter::Save(std::string path, std::string data, Failed on_failure) {
  std::string why;
  try {
    files::WriteAtomic(path, data);
    why = SyncAll();
  } catch (const std::exception& e) {
    why = e.what();
  }
  if (!why.empty()) failed_.emplace_back(std::move(on_failure), std::move(why));
}

void MirroredFileWriter::ReportFailures() {
  // A store that keeps refusing is logged once, not every frame.
  std::string why = SyncAll();
  if (!why.empty() && why != last_logged_) Log::Info("The browser's storage did not take the files: ", why);
  last_logged_ = why;
  // The list is swapped out first, so a handler that calls Save again adds to a fresh list, not
  // the one being walked.
  std::vector<std::pair<Failed, std::string>> failed;
  failed.swap(failed_);
  for (auto& [handler, reason] : failed)
    if (handler) handler(reason);
}

void MirroredFileWriter::Flush() { SyncAll(); }

std::string MirroredFileWriter::SyncAll() {
  std::string first;
  // A failing mirror does not stop the others; only the first error text is kept.
  for (FolderMirror* m : mirrors_) {
    std::string error;
    if (!m->Sync(&error) && first.empty()) first = error;
  }
  return first;
}

}  // namespace brivo::web
