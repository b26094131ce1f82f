#pragma once
// Whether the home screen's intro has played in full once on this device: from then on a
// touch may skip it. Kept in its own small file "intro.xml" in the data folder; without it
// the intro plays in full, as on a first start.
#include <string>
#include <tuple>

#include "content/generic_serializer.h"
#include "content/record.h"

namespace brivo {

struct IntroMemoryData : GenericSerializer<IntroMemoryData> {
  static constexpr const char* kXmlName = "IntroMemoryData";
  bool PlayedInFull = false;
  static constexpr auto Fields() { return std::tuple{record::Field("PlayedInFull", &IntroMemoryData::PlayedInFull)}; }
};

class IntroMemory {
 public:
  // Read once per engine from the data folder; a missing or unreadable file means not yet.
  static bool PlayedInFull();
  static void MarkPlayedInFull();
  static std::string Path();
};

}  // namespace brivo
