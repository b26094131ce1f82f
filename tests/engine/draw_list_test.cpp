// The draw list read as text: small trees and what they draw, in order; and which object
// a touch reaches.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/draw.h"
#include "engine/object.h"
#include "engine/scene_manager.h"
#include "engine/widgets.h"
#include "test_support.h"

namespace brivo {
namespace {

using test::EngineTest;

// A child at a position (its centre) with a size, in design units.
SceneObject* Box(SceneObject* parent, const std::string& name, Vec2 at, Vec2 size) {
  SceneObject* o = parent->CreateChild(name);
  // Relative to the parent's centre: a child at (0, 0) of a parent centred on (10, 10) is centred
  // there too, and with size 4 by 4 it covers (8, 8) to (12, 12).
  o->localPosition = {at.x, at.y, 0};
  o->size = size;
  return o;
}

// Returns the image and not its object, so callers that nest children or add components go through
// object(). The alpha is the picture's own and does not reach its children, unlike that of a
// CanvasGroup.
Image* Rect(SceneObject* parent, const std::string& name, Vec2 at, Vec2 size, float alpha = 1) {
  auto* img = Box(parent, name, at, size)->AddComponent<Image>();
  img->color.a = alpha;
  return img;
}

template <class T>
T* Add(SceneObject* o) {
  return o->AddComponent<T>();
}

// One tree and the exact text of its draw list. The order of the lines is the drawing order, so a
// later line lies on top of an earlier one.
struct DrawCase {
  const char* what;
  std::function<void(SceneObject& canvas)> build;
  const char* expected;
};

const DrawCase kDrawCases[] = {
    {"children follow their parent, siblings in their order",
     [](SceneObject& c) {
       Rect(&Rect(&c, "A", {10, 10}, {20, 20})->object(), "Inner", {0, 0}, {4, 4});
       // Created second but moved to the front of its siblings, so B is drawn before A and before
       // everything under A.
       Rect(&c, "B", {50, 10}, {20, 20})->object().SetAsFirstSibling();
     },
     "rect Canvas/B at (40, 0) to (60, 20) alpha 1\n"
     "rect Canvas/A at (0, 0) to (20, 20) alpha 1\n"
     "rect Canvas/A/Inner at (8, 8) to (12, 12) alpha 1\n"},
    {"group opacity multiplies down the tree",
     [](SceneObject& c) {
       SceneObject* a = &Rect(&c, "A", {10, 10}, {20, 20})->object();
       Add<CanvasGroup>(a)->alpha = 0.5f;
       // Three factors meet here: the picture's own 0.5, its group's 0.5 and the parent group's
       // 0.5 give 0.125. A has only its group's 0.5, which shows that a group also fades the
       // object it sits on.
       SceneObject* inner = &Rect(a, "Inner", {0, 0}, {4, 4}, 0.5f)->object();
       Add<CanvasGroup>(inner)->alpha = 0.5f;
     },
     "rect Canvas/A at (0, 0) to (20, 20) alpha 0.5\n"
     "rect Canvas/A/Inner at (8, 8) to (12, 12) alpha 0.125\n"},
    {"inactive, fully transparent and destroy-pending objects hide what they hold",
     [](SceneObject& c) {
       // Off has no picture itself, so only Under could produce a line if the inactive state were
       // not passed down.
       SceneObject* off = Box(&c, "Off", {0, 0}, {10, 10});
       Rect(off, "Under", {0, 0}, {10, 10});
       off->SetActive(false);
       SceneObject* clear = Box(&c, "Clear", {0, 0}, {10, 10});
       Add<CanvasGroup>(clear)->alpha = 0;
       Rect(clear, "Under", {0, 0}, {10, 10});
       SceneObject* gone = &Rect(&c, "Gone", {0, 0}, {10, 10})->object();
       Rect(gone, "Under", {0, 0}, {10, 10});
       c.scene()->engine().scenes.Destroy(gone);
       // A transparent image only skips itself.
       Rect(&Rect(&c, "Glass", {0, 0}, {10, 10}, 0)->object(), "Seen", {0, 0}, {10, 10});
       // A text component with an empty string adds no command, hence no line for NoText.
       Add<Text>(Box(&c, "NoText", {0, 0}, {10, 10}));
     },
     "rect Canvas/Glass/Seen at (-5, -5) to (5, 5) alpha 1\n"},
    {"a progress bar draws its back, then the part filled, clamped to the bar",
     [](SceneObject& c) {
       // The fill grows from the left edge: 0.25 of a width of 100 ends at x = 25. A value of 0
       // leaves out the fill command altogether, and 2 is cut to the full 100.
       Add<ProgressBar>(Box(&c, "Quarter", {50, 10}, {100, 20}))->value = 0.25f;
       Add<ProgressBar>(Box(&c, "Empty", {50, 40}, {100, 20}))->value = 0;
       Add<ProgressBar>(Box(&c, "Over", {50, 70}, {100, 20}))->value = 2;
     },
     "rect Canvas/Quarter at (0, 0) to (100, 20) alpha 0.6\n"
     "rect Canvas/Quarter at (0, 0) to (25, 20) alpha 1\n"
     "rect Canvas/Empty at (0, 30) to (100, 50) alpha 0.6\n"
     "rect Canvas/Over at (0, 60) to (100, 80) alpha 0.6\n"
     "rect Canvas/Over at (0, 60) to (100, 80) alpha 1\n"},
    {"a button that cannot be pressed is faded with what it holds",
     [](SceneObject& c) {
       Image* off = Rect(&c, "Off", {10, 10}, {20, 20});
       Add<Button>(&off->object())->interactable = false;
       Rect(&off->object(), "Label", {0, 0}, {10, 10});
       // The group has no size, yet its child still draws, so a parent's box does not clip.
       // InLocked's own button stays interactable; the fading to 0.45 comes from the group above
       // it.
       SceneObject* locked = Box(&c, "Locked", {0, 0}, {0, 0});
       Add<CanvasGroup>(locked)->interactable = false;
       Add<Button>(&Rect(locked, "InLocked", {10, 10}, {20, 20})->object());
       Add<Button>(&Rect(&c, "On", {10, 10}, {20, 20})->object());
     },
     "rect Canvas/Off at (0, 0) to (20, 20) alpha 0.45\n"
     "rect Canvas/Off/Label at (5, 5) to (15, 15) alpha 0.45\n"
     "rect Canvas/Locked/InLocked at (0, 0) to (20, 20) alpha 0.45\n"
     "rect Canvas/On at (0, 0) to (20, 20) alpha 1\n"},
    {"texts and lines",
     [](SceneObject& c) {
       Add<Text>(Box(&c, "Title", {50, 10}, {100, 20}))->text = "Semana 7";
       // The box in the text comes from the object's centre and size, (-5, -5) to (5, 5), and not
       // from the points, of which only the number is listed.
       Add<Polyline>(Box(&c, "Path", {0, 0}, {10, 10}))->points = {{0, 0}, {5, 0}, {5, 5}};
     },
     "text Canvas/Title at (0, 0) to (100, 20) alpha 1 \"Semana 7\"\n"
     "line Canvas/Path at (-5, -5) to (5, 5) alpha 1 points 3\n"},
};

class DrawList : public EngineTest {};

TEST_F(DrawList, DescribesEachTree) {
  for (const DrawCase& c : kDrawCases) {
    SCOPED_TRACE(c.what);
    // The canvas is left without a size or position, so the children's positions count from (0,
    // 0).
    SceneObject* canvas = NewScene().AddRoot(std::make_unique<SceneObject>("Canvas"));
    c.build(*canvas);
    EXPECT_EQ(DescribeDrawList(BuildDrawList(engine_.scenes)), c.expected);
    Frames(1);
  }
}

// Panel (0..200 square) holds: Play, a button with a label; Stop, a button under a glass
// that lets touches through; a group that does not block touches over a button; a hidden
// button; and two overlapping buttons, Back and Front.
class HitTest : public EngineTest {
 protected:
  // Children are placed from the panel's centre at (100, 100): Play at (-50, -50) is centred on
  // (50, 50) and covers 30 to 70 both ways. Creation order matters, since later siblings lie on
  // top.
  void SetUp() override {
    EngineTest::SetUp();
    SceneObject* canvas = NewScene().AddRoot(std::make_unique<SceneObject>("Canvas"));
    SceneObject* panel = &Rect(canvas, "Panel", {100, 100}, {200, 200})->object();
    SceneObject* play = &Rect(panel, "Play", {-50, -50}, {40, 40})->object();
    Add<Button>(play);
    // Covers 40 to 60, so a touch at (50, 50) meets the label first, while (35, 35) meets only the
    // button's picture.
    Rect(play, "Label", {0, 0}, {20, 20});
    Add<Button>(&Rect(panel, "Stop", {50, 50}, {40, 40})->object());
    // Lies exactly over Stop and is created after it; if it took touches, Stop could not be
    // reached.
    Rect(panel, "Glass", {50, 50}, {40, 40})->raycastTarget = false;
    SceneObject* group = Box(panel, "Group", {50, -50}, {40, 40});
    // Set on the group, but it is Ghost below it that must let the touch pass, although it has a
    // button.
    Add<CanvasGroup>(group)->blocksRaycasts = false;
    Add<Button>(&Rect(group, "Ghost", {0, 0}, {40, 40})->object());
    SceneObject* hidden = &Rect(panel, "Hidden", {0, 50}, {40, 40})->object();
    Add<Button>(hidden);
    hidden->SetActive(false);
    Add<Button>(&Rect(panel, "Back", {0, 0}, {40, 40})->object());
    // Front spans 90 to 130 across and Back 80 to 120, so x = 115 is in both and x = 85 only in
    // Back.
    Add<Button>(&Rect(panel, "Front", {10, 0}, {40, 40})->object());
  }
};

TEST_F(HitTest, TouchesReachTheTopmostObjectThatTakesThem) {
  const struct {
    Vec2 at;
    const char* expected;  // "" for nothing
    const char* why;
  } cases[] = {
      {{50, 50}, "Play", "the label has no handler: its button takes the touch"},
      {{35, 35}, "Play", "the button's own picture"},
      {{150, 150}, "Stop", "the glass lets touches through"},
      {{150, 50}, "", "the group lets touches through to the panel, which swallows them"},
      {{100, 150}, "", "a hidden button takes nothing"},
      {{115, 100}, "Front", "of two overlapping buttons the one drawn last"},
      {{85, 100}, "Back", "where only the first one is"},
      {{100, 5}, "", "the panel swallows touches"},
      {{300, 300}, "", "outside everything"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The result is the object that handles the touch, which may be a parent of the one hit. Null
    // means both a touch swallowed by the panel and one that hit nothing, so the empty cases do
    // not tell these apart.
    SceneObject* hit = PickPointerTarget(engine_.scenes, c.at);
    EXPECT_EQ(hit ? hit->name() : "", c.expected);
  }
}

}  // namespace
}  // namespace brivo
