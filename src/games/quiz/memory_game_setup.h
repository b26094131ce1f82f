#pragma once
// The video quiz's week record "memory_" + NN.
#include <string>
#include <tuple>
#include <vector>

#include "content/generic_serializer.h"
#include "content/record.h"

namespace brivo {

struct MemoryGameElement {
  static constexpr const char* kXmlName = "MemoryGameElement";

  double DisplayTime = 1.0;      // seconds from the start of the question
  std::string Text = "BANANAS";  // shown in upper case

  static constexpr auto Fields() {
    return std::tuple{record::Field("DisplayTime", &MemoryGameElement::DisplayTime),
                      record::Field("Text", &MemoryGameElement::Text)};
  }
};

struct MemoryGameSetup : GenericSerializerAsset<MemoryGameSetup> {
  static constexpr const char* kXmlName = "MemoryGameSetup";

  MemoryGameElement Question;
  std::vector<MemoryGameElement> Options = std::vector<MemoryGameElement>(4);  // option n at n - 1
  int CorrectOptionNumber = 0;  // 1 to 4

  static constexpr auto Fields() {
    return std::tuple{record::Field("Question", &MemoryGameSetup::Question),
                      record::Field("Options", &MemoryGameSetup::Options),
                      record::Field("CorrectOptionNumber", &MemoryGameSetup::CorrectOptionNumber)};
  }
};

}  // namespace brivo
