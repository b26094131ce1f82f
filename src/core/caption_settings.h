#pragma once
// Whether captions show under the clips. Off until a parent switches them on; kept in its
// own small file "captions.xml" in the data folder, beside the progress file.
#include <string>
#include <tuple>

#include "content/generic_serializer.h"
#include "content/record.h"

namespace brivo {

struct CaptionSettingsData : GenericSerializer<CaptionSettingsData> {
  static constexpr const char* kXmlName = "CaptionSettingsData";
  bool CaptionsOn = false;
  static constexpr auto Fields() { return std::tuple{record::Field("CaptionsOn", &CaptionSettingsData::CaptionsOn)}; }
};

class CaptionSettings {
 public:
  // Read once per engine from the data folder; a missing or unreadable file means off (and
  // is left alone: the file is only written when the setting changes).
  static bool On();
  static void Set(bool on);
  static std::string Path();
  static void Forget();  // read the file again next time (a new data folder)
};

}  // namespace brivo
