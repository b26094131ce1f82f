#pragma once
// Paints its element's picture or text in a team's colour, taken from the material
// "color_team_" + number, so a whole set of elements follows that material.
#include <cstdint>

#include "engine/component.h"

namespace brivo {

class TeamSelector : public ComponentOf<TeamSelector> {
 public:
  static constexpr const char* kTypeName = "TeamSelector";
  template <class B>
  static void Describe(B& b) {
    b.Field("TeamNumber", &TeamSelector::TeamNumber).Field("FieldToChange", &TeamSelector::FieldToChange);
  }

  enum class Fields : int32_t { Image = 0, Text = 1 };

  int32_t TeamNumber = 0;
  Fields FieldToChange = Fields::Image;

  void Start() override;
};

}  // namespace brivo
