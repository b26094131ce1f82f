/*
 * Copies a team material's colour to a widget once, at start; a TeamNumber changed later has no
 * effect by itself.
 */
#include "components/interaction/team_selector.h"

#include <string>

#include "engine/object.h"
#include "engine/resources.h"
#include "engine/widgets.h"

namespace brivo {

void TeamSelector::Start() {
  auto material = Resources::LoadMaterial("color_team_" + std::to_string(TeamNumber));
  // Values outside the two known fields change nothing. An element without the chosen widget is
  // left alone as well.
  if (FieldToChange != Fields::Image && FieldToChange != Fields::Text) return;
  if (!material) return;  // no such material: the widget keeps its colour
  if (FieldToChange == Fields::Image) {
    if (auto* image = object().GetComponent<Image>()) image->color = material->color;
  } else {
    if (auto* text = object().GetComponent<Text>()) text->color = material->color;
  }
}

}  // namespace brivo
