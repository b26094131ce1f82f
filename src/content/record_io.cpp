/*
 * Reads and writes record files and fetches the text of content records. A load that could not
 * take in a whole file marks its path, and the next write to that path first moves the old file
 * aside, then replaces it and clears the mark. The marks belong to the current engine context and
 * are guarded by a mutex. Content text comes from the installed source and does not touch the
 * marks.
 */
#include "content/record_io.h"

#include <mutex>
#include <set>
#include <stdexcept>

#include "content/record_sources.h"
#include "engine/engine_service.h"
#include "engine/files.h"
#include "engine/log.h"

namespace brivo::record {

namespace {

// Files read at start-up that the next save must keep aside, one set per engine context;
// saves may come from another thread than the load.
struct KeepAsideMarks {
  std::mutex mu;
  std::set<std::string> paths;
};
KeepAsideMarks& Marks() { return CurrentService<KeepAsideMarks>(); }

}  // namespace

RecordFile ReadRecordFile(const std::string& path) {
  RecordFile file;
  file.exists = files::Exists(path);
  // With exists true, a missing text tells the caller that the file is there but could not be
  // read.
  if (file.exists) file.text = files::ReadAll(path);
  return file;
}

void KeepAsideIfMarked(const std::string& path) {
  KeepAsideMarks& marks = Marks();
  // Held through the file work as well, so two savers cannot both act on one mark.
  std::lock_guard lock(marks.mu);
  if (!marks.paths.count(path)) return;
  if (files::Exists(path)) {
    std::string error;
    std::optional<std::string> kept = files::KeepAside(path, ".broken", &error);
    // Throwing before the erase keeps the mark, so the old file stays protected and the next save
    // tries again.
    if (!kept) throw std::runtime_error(error + " (not replaced)");
    Log::Info("Record file kept aside: ", path, " as ", *kept);
  }
  // Also reached when the file has since gone, as there is nothing left to keep.
  marks.paths.erase(path);
}

void KeepAsideBeforeSave(const std::string& path, const char* why) {
  Log::Info("Record file ", why, ": ", path, " (kept aside before it is replaced)");
  KeepAsideMarks& marks = Marks();
  std::lock_guard lock(marks.mu);
  marks.paths.insert(path);
}

void WriteRecordFile(const std::string& path, const std::string& text) {
  // Must come before the write: if it throws, the old file has not been replaced.
  KeepAsideIfMarked(path);
  files::WriteAtomic(path, text);
}

void WriteFreshRecordFile(const std::string& path, const std::string& text) {
  try {
    WriteRecordFile(path, text);
  } catch (const std::exception& e) {
    Log::Info("Could not write record file: ", path, " (", e.what(), ")");
  }
}

std::optional<std::string> FindAssetRecordText(const std::string& path, const std::string& name,
                                               bool force_local) {
  RecordAssetSource* source = GetRecordAssetSource();
  // Having no source installed is a caller's error and throws, unlike a missing record, which is
  // logged and returned as nothing.
  if (!source) throw std::logic_error("No record asset source is installed");
  std::string key;
  std::optional<std::string> text;
  if (source->UseLocalResources() || force_local) {
    key = path + "/" + name;
    Log::Info("Loading from Resources:", key);
    text = source->BuiltinText(key);
  } else {
    key = name;
    Log::Info("Loading from Bundle:", name);
    text = source->PackText(name);  // no week pack loaded: the error reaches the caller
  }
  if (!text) Log::Info("XML Resource not found:", key);
  return text;
}

void LogAssetParseError(const std::string& path) {
  Log::Info("Error parsing data from XML file:", path);
}

}  // namespace brivo::record
