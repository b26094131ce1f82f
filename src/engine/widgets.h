#pragma once
// User-interface widgets. They hold state; drawing is done by the renderer from the
// draw list, input by the frame loop.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/binding.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"

namespace brivo {

class SceneManager;

class Image : public ComponentOf<Image> {
 public:
  static constexpr const char* kTypeName = "Image";
  template <class B>
  static void Describe(B& b) {
    b.Field("Sprite", &Image::sprite)
        .Field("Color", &Image::color)
        .Field("Material", &Image::material)
        .Field("PreserveAspect", &Image::preserveAspect)
        .Field("RaycastTarget", &Image::raycastTarget);
  }
  std::shared_ptr<Sprite> sprite;
  Color color;
  std::shared_ptr<Material> material;  // its colour tints the image, shared by all users
  bool preserveAspect = false;
  bool raycastTarget = true;
  Color EffectiveColor() const;
};

enum class TextAlign { Left = 0, Center = 1, Right = 2 };
enum class TextVAlign { Top = 0, Middle = 1, Bottom = 2 };

class Text : public ComponentOf<Text> {
 public:
  static constexpr const char* kTypeName = "Text";
  template <class B>
  static void Describe(B& b) {
    b.Field("Text", &Text::text)
        .Field("FontSize", &Text::fontSize)
        .Field("Color", &Text::color)
        .Field("Material", &Text::material)
        .Field("Align", &Text::align)
        .Field("VAlign", &Text::valign)
        .Field("Wrap", &Text::wrap)
        .Field("Bold", &Text::bold)
        .Field("Outline", &Text::outline)
        .Field("RaycastTarget", &Text::raycastTarget);
  }
  std::string text;
  float fontSize = 48;
  Color color{0.1f, 0.1f, 0.1f, 1};
  std::shared_ptr<Material> material;
  TextAlign align = TextAlign::Center;
  TextVAlign valign = TextVAlign::Middle;
  bool wrap = true;
  bool bold = false;
  float outline = 0;  // outline width in design units, drawn in white
  bool raycastTarget = false;
  Color EffectiveColor() const;
};

// Opacity and input switches for a subtree.
class CanvasGroup : public ComponentOf<CanvasGroup> {
 public:
  static constexpr const char* kTypeName = "CanvasGroup";
  template <class B>
  static void Describe(B& b) {
    b.Field("Alpha", &CanvasGroup::alpha)
        .Field("Interactable", &CanvasGroup::interactable)
        .Field("BlocksRaycasts", &CanvasGroup::blocksRaycasts);
  }
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

// True when no canvas group above (or on) the object switches interaction off.
bool GroupsInteractable(const SceneObject& o);

class Button : public ComponentOf<Button> {
 public:
  static constexpr const char* kTypeName = "Button";
  template <class B>
  static void Describe(B& b) {
    b.Field("Interactable", &Button::interactable).Field("OnClick", &Button::onClickBindings);
  }
  bool interactable = true;
  std::vector<Binding> onClickBindings;
  Event<> onClick;  // for code; raised after the bindings

  bool IsInteractable() const;
  bool pressed() const { return pressed_; }
  bool WantsPointer() const override { return true; }
  bool ShowsPress() const override { return IsInteractable(); }
  // A button that cannot be pressed looks faded, so a child sees it is not for now.
  float DrawOpacity() const override { return IsInteractable() ? 1.0f : 0.45f; }
  void OnPointerDown(const PointerEvent&) override;
  void OnPointerUp(const PointerEvent& e) override;
  void Click();

 private:
  bool pressed_ = false;
};

class ProgressBar : public ComponentOf<ProgressBar> {
 public:
  static constexpr const char* kTypeName = "ProgressBar";
  template <class B>
  static void Describe(B& b) {
    b.Field("Value", &ProgressBar::value)
        .Field("FillColor", &ProgressBar::fillColor)
        .Field("BackColor", &ProgressBar::backColor);
  }
  float value = 0;  // 0 to 1
  Color fillColor{0.2f, 0.75f, 0.3f, 1};
  Color backColor{1, 1, 1, 0.6f};
};

class TextInput : public ComponentOf<TextInput> {
 public:
  static constexpr const char* kTypeName = "TextInput";
  template <class B>
  static void Describe(B& b) {
    b.Field("Text", &TextInput::text)
        .Field("FontSize", &TextInput::fontSize)
        .Field("Color", &TextInput::color)
        .Field("CharacterLimit", &TextInput::characterLimit);
  }
  std::string text;
  float fontSize = 40;
  Color color{0.1f, 0.1f, 0.1f, 1};
  int characterLimit = 0;  // 0: no limit

  bool focused() const;
  bool WantsPointer() const override { return true; }
  void OnPointerDown(const PointerEvent&) override;
  void OnDisable() override;
  void Type(const std::string& utf8);
  void Backspace();

  static TextInput* Focused();
  static void ClearFocus();
};

// Places its active children row by row in cells of a fixed size, starting top-left.
class GridLayout : public ComponentOf<GridLayout> {
 public:
  static constexpr const char* kTypeName = "GridLayout";
  template <class B>
  static void Describe(B& b) {
    b.Field("CellSize", &GridLayout::cellSize)
        .Field("Spacing", &GridLayout::spacing)
        .Field("Columns", &GridLayout::columns);
  }
  Vec2 cellSize{48, 48};
  Vec2 spacing;
  int columns = 1;
  void Update() override { Arrange(); }
  void Arrange();
};

// A polyline of a given thickness through points in the object's own coordinates.
class Polyline : public ComponentOf<Polyline> {
 public:
  static constexpr const char* kTypeName = "Polyline";
  template <class B>
  static void Describe(B& b) {
    b.Field("Thickness", &Polyline::thickness)
        .Field("Color", &Polyline::color)
        .Field("Material", &Polyline::material)
        .Field("Points", &Polyline::points);
  }
  float thickness = 10;
  Color color;
  std::shared_ptr<Material> material;
  std::vector<Vec2> points;
  Color EffectiveColor() const;
};

// An orthographic camera; the first one marked main gives the view ray.
class Camera : public ComponentOf<Camera> {
 public:
  static constexpr const char* kTypeName = "Camera";
  template <class B>
  static void Describe(B& b) {
    b.Field("OrthographicSize", &Camera::orthographicSize).Field("Main", &Camera::isMain);
  }
  float orthographicSize = 540;
  bool isMain = true;

  struct Ray {
    Vec3 origin, direction;
    Vec3 GetPoint(float d) const { return origin + direction * d; }
  };
  // The view ray through a screen point (pixels, y up).
  Ray ScreenPointToRay(Vec3 screen) const;
  // The main camera among the scenes of one engine.
  static Camera* main(const SceneManager& scenes);
  // The ray of the main camera, or of a default camera at (960, 540, -10) looking at +z.
  static Ray MainRay(const SceneManager& scenes, Vec3 screen);
  static Vec3 MainPosition(const SceneManager& scenes);
};

}  // namespace brivo
