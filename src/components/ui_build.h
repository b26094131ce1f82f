#pragma once
// Small helpers for panels built in code (overlays that any scene may show), in design
// coordinates under a parent placed at the origin.
#include <functional>
#include <string>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/widgets.h"

namespace brivo::ui {

SceneObject* Box(SceneObject* parent, const std::string& name, Vec2 pos, Vec2 size);
Image* AddImage(SceneObject* o, const std::string& sprite_key, Color color = Color{});
Text* AddText(SceneObject* o, const std::string& text, float font_size, Color color = Color{0.23f, 0.16f, 0.13f, 1},
              bool bold = true);
Button* AddButton(SceneObject* o, std::function<void()> on_click);
// A labelled panel button: picture "UI/panel", text in capitals.
SceneObject* LabelButton(SceneObject* parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& label,
                         std::function<void()> on_click, float font_size = 30);
// A round picture button ("UI/Buttons/..." key).
SceneObject* IconButton(SceneObject* parent, const std::string& name, Vec2 pos, float size, const std::string& sprite,
                        std::function<void()> on_click);

}  // namespace brivo::ui
