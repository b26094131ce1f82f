// A frame is left undrawn only when it would show exactly the last picture: every change a
// child could see (a press, a moved thing, new text, a new video frame, another size) draws.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/assets.h"
#include "engine/draw.h"
#include "engine/draw_list_memo.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/screen.h"
#include "engine/widgets.h"
#include "test_support.h"

namespace brivo {
namespace {

// Checks the memo that compares a frame's draw commands and output size with those last kept,
// first on hand-made lists and then on lists built from a live scene. Fixture supplies the same
// four commands on each call, a case alters one thing, and Changed, Keep and Forget are called in
// the order a renderer needs: ask, store what was drawn, drop it when the output is lost.
// VideoPicture covers the case where a sprite stays the same object while its pixels are replaced.
class VideoPicture : public RenderTexture {
 public:
  VideoPicture() : RenderTexture("clip", 2, 2) {}
  // Two by two pixels of four bytes each make the 16 bytes filled here.
  void NextFrame() {
    Pixels p;
    p.width = p.height = 2;
    p.rgba.assign(16, 0x80);
    Upload(std::move(p));
  }
};

// The pictures belong to the fixture and not to List, so two calls give commands that share the
// same sprites; the case that changes nothing relies on this. The cases address the commands by
// index: 0 image, 1 video, 2 text, 3 line, so a new command belongs at the end.
struct Fixture {
  std::shared_ptr<Sprite> picture = std::make_shared<Sprite>("a", Pixels{});
  std::shared_ptr<Sprite> other = std::make_shared<Sprite>("b", Pixels{});
  std::shared_ptr<VideoPicture> video = std::make_shared<VideoPicture>();
  std::vector<DrawCommand> List() const {
    DrawCommand image;
    image.sprite = picture;
    image.corners[0] = {0, 0}, image.corners[1] = {100, 0}, image.corners[2] = {100, 50}, image.corners[3] = {0, 50};
    // A copy of the image command, so the two differ in their sprite alone. Swapping them is then
    // visible only through the order of the pictures.
    DrawCommand clip = image;
    clip.sprite = video;
    DrawCommand text;
    text.kind = DrawCommand::Kind::Text;
    text.text = "SEMANA 7";
    text.font_size = 40;
    DrawCommand line;
    line.kind = DrawCommand::Kind::Line;
    line.points = {{0, 0}, {48, 0}};
    line.thickness = 20;
    return {image, clip, text, line};
  }
};

TEST(DrawListMemo, OnlyAFrameThatLooksTheSameIsLeftUndrawn) {
  struct Case {
    const char* what;
    // Gets the fixture as well as the list, because a video change happens inside the shared
    // picture and leaves the command itself as it was. Width and height are references, so a case
    // can resize the output.
    std::function<void(Fixture&, std::vector<DrawCommand>&, int& w, int& h)> change;
    bool changed;
  } cases[] = {
      {"nothing", [](Fixture&, auto&, int&, int&) {}, false},
      {"another object drawing the same", [](Fixture&, auto& l, int&, int&) { l[0].object = reinterpret_cast<SceneObject*>(&l); }, false},
      {"the output resized", [](Fixture&, auto&, int& w, int&) { w = 1024; }, true},
      {"the output's height", [](Fixture&, auto&, int&, int& h) { h = 768; }, true},
      {"a corner moved (pressed smaller)", [](Fixture&, auto& l, int&, int&) { l[0].corners[2].x = 92; }, true},
      {"faded", [](Fixture&, auto& l, int&, int&) { l[0].color.a = 0.5f; }, true},
      {"tinted", [](Fixture&, auto& l, int&, int&) { l[0].color.g = 0; }, true},
      {"another picture", [](Fixture& f, auto& l, int&, int&) { l[0].sprite = f.other; }, true},
      {"a plain rectangle instead", [](Fixture&, auto& l, int&, int&) { l[0].sprite = nullptr; }, true},
      {"aspect kept", [](Fixture&, auto& l, int&, int&) { l[0].preserve_aspect = true; }, true},
      {"a new video frame", [](Fixture& f, auto&, int&, int&) { f.video->NextFrame(); }, true},
      {"the video emptied", [](Fixture& f, auto&, int&, int&) { f.video->Clear(); }, true},
      {"other text", [](Fixture&, auto& l, int&, int&) { l[2].text = "SEMANA 8"; }, true},
      {"the caret blinks", [](Fixture&, auto& l, int&, int&) { l[2].caret = true; }, true},
      {"bold", [](Fixture&, auto& l, int&, int&) { l[2].bold = true; }, true},
      {"bigger type", [](Fixture&, auto& l, int&, int&) { l[2].font_size = 48; }, true},
      {"aligned left", [](Fixture&, auto& l, int&, int&) { l[2].align = 0; }, true},
      {"aligned at the top", [](Fixture&, auto& l, int&, int&) { l[2].valign = 2; }, true},
      {"unwrapped", [](Fixture&, auto& l, int&, int&) { l[2].wrap = false; }, true},
      {"outlined", [](Fixture&, auto& l, int&, int&) { l[2].outline = 2; }, true},
      {"the path grew a cell", [](Fixture&, auto& l, int&, int&) { l[3].points.push_back({48, 48}); }, true},
      {"the path's cell moved", [](Fixture&, auto& l, int&, int&) { l[3].points[1].y = 48; }, true},
      {"a thinner path", [](Fixture&, auto& l, int&, int&) { l[3].thickness = 10; }, true},
      {"a command more", [](Fixture&, auto& l, int&, int&) { l.push_back(l[0]); }, true},
      {"a command gone", [](Fixture&, auto& l, int&, int&) { l.pop_back(); }, true},
      {"two commands swapped", [](Fixture&, auto& l, int&, int&) { std::swap(l[0], l[1]); }, true},
      {"the kind of a command", [](Fixture&, auto& l, int&, int&) { l[0].kind = DrawCommand::Kind::Rect; }, true},
  };
  for (const Case& c : cases) {
    // Fixture and memo are new for each case, so a video frame or a kept list does not carry over
    // into the next one.
    Fixture f;
    DrawListMemo memo;
    EXPECT_TRUE(memo.Changed(f.List(), 1280, 720)) << c.what << ": nothing drawn yet";
    memo.Keep(f.List(), 1280, 720);
    std::vector<DrawCommand> next = f.List();
    int w = 1280, h = 720;
    // For the video cases the kept list and next point to the same VideoPicture. Comparing
    // pointers would find no difference, so the memo must have noted the picture's state at the
    // time of Keep.
    c.change(f, next, w, h);
    EXPECT_EQ(memo.Changed(next, w, h), c.changed) << c.what;
    memo.Keep(next, w, h);
    EXPECT_FALSE(memo.Changed(next, w, h)) << c.what << ": the same frame again";
    // After Forget even an identical list counts as changed, since there is no longer a picture on
    // the output to repeat.
    memo.Forget();
    EXPECT_TRUE(memo.Changed(next, w, h)) << c.what << ": after the output lost its picture";
  }
}

// Through the engine: a screen standing still repeats its picture frame after frame, and a
// press on its button is a new picture in the frame the press comes in.
class DrawListMemoScreen : public test::EngineTest {};

TEST_F(DrawListMemoScreen, AStillScreenRepeatsAndAPressDrawsAtOnce) {
  Scene& s = NewScene();
  SceneObject* root = s.AddRoot(std::make_unique<SceneObject>("Canvas"));
  root->size = {1920, 1080};
  // Positions are centres: half of 1920 by 1080 makes the canvas cover the design area from (0,
  // 0).
  root->localPosition = {960, 540, 0};
  SceneObject* play = root->CreateChild("Play");
  // With its centre at (500, 500) and a size of 200 by 100, the button spans 400 to 600 across and
  // 450 to 550 down, so the press below lands in its middle.
  play->SetPosition({500, 500, 0});
  play->size = {200, 100};
  play->AddComponent<Image>();
  play->AddComponent<Button>();

  DrawListMemo memo;
  std::vector<bool> drawn;
  // Plays the renderer's part: builds the list each frame and keeps it only when it differs. The
  // question has to come before the move, which gives the list away.
  FrameLoop::Get().draw = [&] {
    std::vector<DrawCommand> list = BuildDrawList(engine_.scenes);
    drawn.push_back(memo.Changed(list, 1920, 1080));
    if (drawn.back()) memo.Keep(std::move(list), 1920, 1080);
  };
  Frames(4);
  EXPECT_EQ(drawn, (std::vector<bool>{true, false, false, false}));
  // Pointer events carry screen coordinates, so the design position is converted first.
  Input::Get().Push({InputEvent::Type::PointerDown, Screen::Fit().DesignToScreen({500, 500}), {}, {}});
  Frames(2);
  EXPECT_EQ(drawn, (std::vector<bool>{true, false, false, false, true, false})) << "pressed in its own frame, then held";
  // Released far outside the button, which must still go back to its plain look and so cause a new
  // picture.
  Input::Get().Push({InputEvent::Type::PointerUp, Screen::Fit().DesignToScreen({1500, 900}), {}, {}});
  Frames(1);
  EXPECT_TRUE(drawn.back()) << "released: drawn plain again";
}

}  // namespace
}  // namespace brivo
