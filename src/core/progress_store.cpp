#include "core/progress_store.h"

#include <exception>

#include "content/record_io.h"
#include "content/record_xml.h"
#include "core/child_profiles.h"
#include "engine/file_writer.h"
#include "engine/files.h"
#include "engine/log.h"

namespace brivo {

std::string ProgressStore::Path() const { return ChildProfiles::ProgressPath(ChildProfiles::Active()); }

CompletedGamesData ProgressStore::Load() const {
  files::RemoveLeftoverTemps(Path());
  return LoadProgress(Path());
}

bool ProgressStore::Save(const CompletedGamesData& record) const {
  try {
    if (FileWriter* writer = InstalledFileWriter()) {
      // A file that was not read back whole is kept aside before the first save goes over
      // it; the save itself goes off the frame thread, a failure logged at a later frame.
      record::KeepAsideIfMarked(Path());
      writer->Save(Path(), record::ToXml(record),
                   [](const std::string& why) { Log::Info("Progress could not be saved: ", why); });
      return true;
    }
    record.saveXml(Path());
    return true;
  } catch (const std::exception& e) {
    Log::Info("Progress could not be saved: ", e.what());
    return false;
  }
}

}  // namespace brivo
