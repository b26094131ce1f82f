/*
 * Loads the parent's settings once into a cache held by the engine and copies the volumes and
 * motion choice into the engine's own switches. Those copies change only when Apply runs.
 */
#include "core/parent_settings.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "content/record_io.h"
#include "engine/audio.h"
#include "engine/engine_service.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/touch_answer.h"

namespace brivo {
namespace {
struct SettingsCache {
  std::optional<ParentSettingsData> data;
};
// 1.7 becomes 1 and -0.2 becomes 0; a value that is not finite gives full volume.
float Volume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }
}  // namespace

std::string ParentSettings::Path() { return files::DataFolder() + "/parent_settings.xml"; }

const ParentSettingsData& ParentSettings::Get() {
  auto& cache = CurrentService<SettingsCache>().data;
  if (!cache) {
    ParentSettingsData d;
    if (auto text = record::ReadRecordFile(Path()).text) {
      if (auto r = record::FromXml<ParentSettingsData>(*text))
        d = *r;
      else
        Log::Warn("Parent settings could not be read: the defaults hold");
    }
    d.MusicVolume = Volume(d.MusicVolume);
    d.VoiceVolume = Volume(d.VoiceVolume);
    cache = d;
  }
  return *cache;
}

// References handed out by Get end here, and the engine keeps the old gains until Apply runs
// again.
void ParentSettings::Forget() { CurrentService<SettingsCache>().data.reset(); }

void ParentSettings::Apply() {
  const ParentSettingsData& s = Get();
  AudioGains::Get().music = s.MusicVolume;
  AudioGains::Get().voice = s.VoiceVolume;
  TouchAnswer::Get().reduced_motion = s.ReducedMotion;
}

}  // namespace brivo
