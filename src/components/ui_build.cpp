/*
 * Builds interface objects in code from a few small steps. Box makes a placed and sized child, the
 * Add functions each attach one component to an object and return it for further changes, and the
 * two button functions chain these and return the outer object.
 */
#include "components/ui_build.h"

#include "engine/resources.h"

namespace brivo::ui {

SceneObject* Box(SceneObject* parent, const std::string& name, Vec2 pos, Vec2 size) {
  SceneObject* o = parent->CreateChild(name);
  o->localPosition = {pos.x, pos.y, 0};
  o->size = size;
  return o;
}

Image* AddImage(SceneObject* o, const std::string& sprite_key, Color color) {
  auto* img = o->AddComponent<Image>();
  // An empty key skips the load and leaves the sprite as the new component has it; the colour is
  // still applied.
  if (!sprite_key.empty()) img->sprite = Resources::LoadSprite(sprite_key);
  img->color = color;
  return img;
}

Text* AddText(SceneObject* o, const std::string& text, float font_size, Color color, bool bold) {
  auto* t = o->AddComponent<Text>();
  t->text = text;
  t->fontSize = font_size;
  t->color = color;
  t->bold = bold;
  return t;
}

Button* AddButton(SceneObject* o, std::function<void()> on_click) {
  auto* b = o->AddComponent<Button>();
  b->onClick.Add(std::move(on_click));
  return b;
}

SceneObject* LabelButton(SceneObject* parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& label,
                         std::function<void()> on_click, float font_size) {
  SceneObject* o = Box(parent, name, pos, size);
  AddImage(o, "UI/panel", Color{1, 1, 1, 0.9f});
  AddButton(o, std::move(on_click));
  // The text sits on a child of the button's full size, centred on it, so the panel picture and
  // the label stay on separate objects.
  SceneObject* l = Box(o, "Label", {0, 0}, size);
  AddText(l, label, font_size);
  return o;
}

SceneObject* IconButton(SceneObject* parent, const std::string& name, Vec2 pos, float size, const std::string& sprite,
                        std::function<void()> on_click) {
  SceneObject* o = Box(parent, name, pos, {size, size});
  AddImage(o, sprite);
  AddButton(o, std::move(on_click));
  return o;
}

}  // namespace brivo::ui
