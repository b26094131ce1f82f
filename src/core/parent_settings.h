#pragma once
// The parent's settings, in their own optional file "parent_settings.xml" in the data
// folder: music and voice volumes apart (0 to 1), reduced motion (no wobble, the hands
// stand still instead of tapping and tracing), a play-time limit and high contrast for the
// quiz's answers and the maze's path. Without the file
// everything is as it always was.
#include <string>
#include <tuple>

#include "content/generic_serializer.h"
#include "content/record.h"

namespace brivo {

struct ParentSettingsData : GenericSerializer<ParentSettingsData> {
  static constexpr const char* kXmlName = "ParentSettingsData";
  float MusicVolume = 1;
  float VoiceVolume = 1;
  bool ReducedMotion = false;
  int PlayMinutes = 0;  // play time per start of the app; 0: no limit
  bool HighContrast = false;  // the quiz's answers and the maze's path drawn starker
  static constexpr auto Fields() {
    return std::tuple{record::Field("MusicVolume", &ParentSettingsData::MusicVolume),
                      record::Field("VoiceVolume", &ParentSettingsData::VoiceVolume),
                      record::Field("ReducedMotion", &ParentSettingsData::ReducedMotion),
                      record::Field("PlayMinutes", &ParentSettingsData::PlayMinutes),
                      record::Field("HighContrast", &ParentSettingsData::HighContrast)};
  }
};

class ParentSettings {
 public:
  // Read once per engine; a missing or unreadable file gives the defaults. Volumes are
  // kept within 0 to 1.
  static const ParentSettingsData& Get();
  // Hands the settings to the engine: the sound gains and the touch answer's motion.
  static void Apply();
  static std::string Path();
  static void Forget();  // read the file again next time (a new data folder)
};

}  // namespace brivo
