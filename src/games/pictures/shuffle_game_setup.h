#pragma once
// The picture game's week record "shuffle_" + NN.
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "content/generic_serializer.h"
#include "content/record.h"

namespace brivo {

struct ShuffleOption {
  static constexpr const char* kXmlName = "ShuffleOption";

  std::string FileName;  // picture in the week pack
  bool Correct = false;  // picking it counts

  ShuffleOption() = default;
  explicit ShuffleOption(std::string filename, bool correct = false)
      : FileName(std::move(filename)), Correct(correct) {}

  static constexpr auto Fields() {
    return std::tuple{record::Field("FileName", &ShuffleOption::FileName),
                      record::Field("Correct", &ShuffleOption::Correct)};
  }
};

struct ShuffleGameSetup : GenericSerializerAsset<ShuffleGameSetup> {
  static constexpr const char* kXmlName = "ShuffleGameSetup";

  std::string Objective;   // the task, shown in upper case
  std::string FinalAudio;  // closing sound, built-in "Shuffle/" + FinalAudio
  std::vector<ShuffleOption> Options = std::vector<ShuffleOption>(12);  // slot order

  static constexpr auto Fields() {
    return std::tuple{record::Field("Objective", &ShuffleGameSetup::Objective),
                      record::Field("FinalAudio", &ShuffleGameSetup::FinalAudio),
                      record::Field("Options", &ShuffleGameSetup::Options)};
  }
};

}  // namespace brivo
