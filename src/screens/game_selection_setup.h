#pragma once
// The week's title record "week_" + NN, shown by the game selection.
#include <string>
#include <tuple>

#include "content/generic_serializer.h"
#include "content/record.h"

namespace brivo {

struct GameSelectionSetup : GenericSerializerAsset<GameSelectionSetup> {
  static constexpr const char* kXmlName = "GameSelectionSetup";

  std::string Title = "meh";       // the episode title
  std::string Actor = "mais meh";  // host picture: built-in "GameSelection/" + Actor

  static constexpr auto Fields() {
    return std::tuple{record::Field("Title", &GameSelectionSetup::Title),
                      record::Field("Actor", &GameSelectionSetup::Actor)};
  }
};

}  // namespace brivo
