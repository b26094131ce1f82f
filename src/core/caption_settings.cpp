/*
 * Holds the caption switch in memory for each engine context and in a small XML file. The first
 * On() reads the file, later calls use the cached value until Forget() empties it, and Set()
 * updates both.
 */
#include "core/caption_settings.h"

#include <exception>
#include <optional>

#include "content/record_io.h"
#include "engine/engine_service.h"
#include "engine/files.h"
#include "engine/log.h"

namespace brivo {
namespace {
// Read once per engine context.
struct CaptionsCache {
  // Empty means not read yet, unlike a stored false.
  std::optional<bool> on;
};
std::optional<bool>& Cached() { return CurrentService<CaptionsCache>().on; }
}  // namespace

std::string CaptionSettings::Path() { return files::DataFolder() + "/captions.xml"; }

bool CaptionSettings::On() {
  if (!Cached()) {
    bool on = false;
    if (auto text = record::ReadRecordFile(Path()).text)
      if (auto r = record::FromXml<CaptionSettingsData>(*text)) on = r->CaptionsOn;
    // A failed read is cached as false too.
    Cached() = on;
  }
  return *Cached();
}

void CaptionSettings::Set(bool on) {
  Cached() = on;
  CaptionSettingsData d;
  d.CaptionsOn = on;
  try {
    d.saveXml(Path());
  } catch (const std::exception& e) {
    // The setting still holds for this run.
    Log::Info("Caption setting not saved: ", e.what());
  }
  Log::Info("Captions on: ", on);
}

void CaptionSettings::Forget() { Cached().reset(); }

}  // namespace brivo
