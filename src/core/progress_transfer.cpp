/*
 * Parses the incoming bytes before touching the disk, then moves the old file aside, writes the
 * new one and hands over the record last. The early returns leave the caller's record as it was.
 */
#include "core/progress_transfer.h"

#include <exception>

#include "content/record_io.h"
#include "content/record_xml.h"
#include "core/progress_aside.h"
#include "engine/files.h"
#include "engine/log.h"

namespace brivo {

ProgressImport ImportProgressFile(const std::string& path, const std::string& bytes, CompletedGamesData* progress) {
  ProgressImport result;
  bool whole = true;
  std::optional<CompletedGamesData> loaded = record::FromXml<CompletedGamesData>(bytes, &whole);
  if (!loaded) {
    result.why = "the file does not read as progress";
    return result;
  }
  result.kept_as = MoveProgressAside(path);
  // An empty name means either no file or a failed move; a file still in place tells them apart.
  if (result.kept_as.empty() && files::Exists(path)) {
    result.why = "the progress on this device could not be kept aside";
    return result;
  }
  try {
    // The bytes go down as they came, so elements the record does not read are still in the file.
    files::WriteAtomic(path, bytes);
  } catch (const std::exception& e) {
    // The previous file is aside and still in memory: the next save puts it back.
    result.why = e.what();
    return result;
  }
  if (!whole) record::KeepAsideBeforeSave(path, "holds elements that are not read");
  CompleteProgress(*loaded);
  *progress = std::move(*loaded);
  result.ok = true;
  Log::Info("Progress loaded from a file into ", path, result.kept_as.empty() ? "" : "; the previous one is kept as ",
            result.kept_as);
  return result;
}

}  // namespace brivo
