// The screen fitters on small scenes built in code, for a table of screen sizes.
#include "components/screen_fitters.h"

#include <gtest/gtest.h>

#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/scene_manager.h"
#include "engine/screen.h"
#include "engine/widgets.h"
#include "support/engine_fixture.h"

namespace brivo {
namespace {

class FitterTest : public test::EngineFixture {
 protected:
  // Puts an empty scene in place of the active one. The table tests call it again for each row, so
  // that only the current row's objects are stepped. The scene manager owns the scene; scene_
  // merely points to it.
  void SetUp() override { scene_ = &engine_.scenes.SetActiveScene(std::make_unique<Scene>("T")); }
  SceneObject* Root(const std::string& name) { return scene_->AddRoot(std::make_unique<SceneObject>(name)); }

  Scene* scene_ = nullptr;
};

// One screen size with the results expected from both fitters: zoom, offset and size belong to the
// canvas, the last two fields to the camera.
struct ScreenCase {
  int w, h;
  float zoom;
  Vec3 offset;
  Vec2 size;
  float camera_half_height;
  Vec3 camera_position;
};

// The tighter direction sets the zoom, and the rest is split evenly. At 1024x768 the width is
// tighter: 1920 / 1024 = 1.875, height 1080 / 1.875 = 576, offset (768 - 576) / 2 = 96. At
// 1281x720 the height is tighter: 1080 / 720 = 1.5, width 1920 / 1.5 = 1280, offset 0.5. The
// canvas keeps such halves, while the camera values drop them.
const ScreenCase kScreens[] = {
    {1024, 768, 1.875f, {0, 96, 0}, {1024, 576}, 384, {512, 384, 0}},
    {2400, 1080, 1, {240, 0, 0}, {1920, 1080}, 540, {1200, 540, 0}},
    {2160, 1080, 1, {120, 0, 0}, {1920, 1080}, 540, {1080, 540, 0}},
    {1920, 1080, 1, {0, 0, 0}, {1920, 1080}, 540, {960, 540, 0}},  // exact ratio: second branch
    {1920, 1081, 1, {0, 0.5f, 0}, {1920, 1080}, 540, {960, 540, 0}},  // odd height truncates
    {1281, 720, 1.5f, {0.5f, 0, 0}, {1280, 720}, 360, {640, 360, 0}},  // odd width
};

TEST_F(FitterTest, CanvasFitsTheDesignSpaceWholeAndCentred) {
  for (const ScreenCase& c : kScreens) {
    SetUp();
    Screen::SetSize(c.w, c.h);
    SceneObject* canvas = Root("Canvas");
    // A start position other than zero shows that the fitter replaces the position and does not
    // add to it.
    canvas->localPosition = {7, 7, 7};
    auto* fit = canvas->AddComponent<CanvasScreenFitter>();
    // Created before the step so that it catches the lines of Start, and anew for each row so that
    // the indexes below begin at 0.
    LogCapture log;
    FrameLoop::Get().Step();
    std::string at = std::to_string(c.w) + "x" + std::to_string(c.h);
    EXPECT_FLOAT_EQ(fit->ZoomFactor, c.zoom) << at;
    EXPECT_EQ(fit->BaseOffset, c.offset) << at;
    EXPECT_EQ(canvas->size, c.size) << at;
    EXPECT_EQ(canvas->localPosition, c.offset) << at;
    auto lines = log.Lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "CanvasScreenFitter.Start");
    EXPECT_EQ(lines[1], "Screen.width:" + std::to_string(c.w) + "  Screen.height:" + std::to_string(c.h));
    // Both ratios are divided as floats, because the logged text is compared digit for digit.
    EXPECT_EQ(lines[2], Cat("base_ratio:", 1920.0f / 1080.0f));
    EXPECT_EQ(lines[3], Cat("screen_ratio:", static_cast<float>(c.w) / static_cast<float>(c.h)));
    // The screen's centre is the design space's centre.
    Vec2 centre = fit->Screen2CanvasCoordinates({c.w / 2.0f, c.h / 2.0f, 123});
    // For 1024x768 this is (512 - 0) * 1.875 = 960 and (384 - 96) * 1.875 = 540. The z of 123 must
    // have no effect.
    EXPECT_NEAR(centre.x, 960, 1e-3) << at;
    EXPECT_NEAR(centre.y, 540, 1e-3) << at;
    // The offset is the corner of the fitted area, so it maps to the origin of the design space.
    Vec2 origin = fit->Screen2CanvasCoordinates(c.offset);
    EXPECT_EQ(origin, (Vec2{0, 0})) << at;
  }
}

TEST_F(FitterTest, CanvasWithOtherBaseSize) {
  Screen::SetSize(1000, 1000);
  auto* fit = Root("Canvas")->AddComponent<CanvasScreenFitter>();
  // Set before the first frame, in which the fitter does its work.
  fit->BaseWidth = 800;
  fit->BaseHeight = 400;
  FrameLoop::Get().Step();
  // The width is tighter: 800 / 1000 = 0.8. The height is then 400 / 0.8 = 500, leaving (1000 -
  // 500) / 2 = 250 below and above.
  EXPECT_FLOAT_EQ(fit->ZoomFactor, 0.8f);
  EXPECT_EQ(fit->BaseOffset, (Vec3{0, 250, 0}));
  EXPECT_EQ(fit->object().size, (Vec2{1000, 500}));
}

TEST_F(FitterTest, CameraGetsHalfTheScreenTruncated) {
  for (const ScreenCase& c : kScreens) {
    SetUp();
    Screen::SetSize(c.w, c.h);
    SceneObject* cam_obj = Root("Main Camera");
    auto* cam = cam_obj->AddComponent<Camera>();
    cam_obj->AddComponent<CameraScreenFitter>();
    FrameLoop::Get().Step();
    std::string at = std::to_string(c.w) + "x" + std::to_string(c.h);
    // Halves are cut to whole numbers: a height of 1081 gives 540, not 540.5, and a width of 1281
    // gives 640.
    EXPECT_EQ(cam->orthographicSize, c.camera_half_height) << at;
    EXPECT_EQ(cam_obj->localPosition, c.camera_position) << at;
  }
}

TEST_F(FitterTest, CameraFitterWithoutMainCameraReportsAndLeavesItsObject) {
  Screen::SetSize(1000, 500);
  SceneObject* o = Root("NotACamera");
  o->AddComponent<CameraScreenFitter>();
  LogCapture log;
  // The count may already be above zero, so only its growth during the step is compared.
  int errors = Log::ErrorCount();
  FrameLoop::Get().Step();
  EXPECT_EQ(Log::ErrorCount(), errors + 1);
  EXPECT_EQ(o->localPosition, (Vec3{0, 0, 0}));
}

TEST_F(FitterTest, BackgroundIsStretchedOverTheScreen) {
  Screen::SetSize(2400, 1080);
  SceneObject* bg = Root("Background");
  bg->localPosition = {5, 5, 0};
  // The design's proportions are not kept: on this screen the width grows from 1920 to 2400 while
  // the height stays.
  bg->size = {1920, 1080};
  bg->AddComponent<BackgroundScreenFitter>();
  LogCapture log;
  FrameLoop::Get().Step();
  EXPECT_TRUE(log.Contains("BackgroundScreenFitter.Start"));
  EXPECT_EQ(bg->size, (Vec2{2400, 1080}));
  EXPECT_EQ(bg->localPosition, (Vec3{0, 0, 0}));
}

TEST_F(FitterTest, ScalableObjectMovesAndScalesEachTimeItIsEnabled) {
  Screen::SetSize(1024, 768);
  Root("MainCanvas")->size = {1920, 1080};  // sx = 0.5333, sy = 0.7111
  const float sx = 1024.0f / 1920.0f, sy = 768.0f / 1080.0f;
  // mirrored is the sign expected on the x scale. Only a scale above zero counts as not mirrored,
  // so zero comes out negative. The original sizes 2, 3 and 4 are lost in every case, as x and y
  // take the screen factors and z becomes 0.
  struct Case {
    const char* name;
    Vec3 scale;
    float mirrored;
  } cases[] = {{"plain", {2, 3, 4}, 1}, {"mirrored", {-2, 3, 4}, -1}, {"zero", {0, 3, 4}, -1}};
  for (auto& c : cases) {
    SceneObject* item = Root(c.name);
    item->localPosition = {300, 200, 50};
    item->localScale = c.scale;
    item->AddComponent<ScalableObject>();  // the scene is live: enabled at once
    // 300 * 0.5333 = 160 across and 200 * 0.7111 = about 142.2 up.
    EXPECT_FLOAT_EQ(item->position().x, 300 * sx) << c.name;
    EXPECT_FLOAT_EQ(item->position().y, 200 * sy) << c.name;
    EXPECT_EQ(item->position().z, 0) << c.name;
    EXPECT_EQ(item->localScale, (Vec3{sx * c.mirrored, sy, 0})) << c.name;
    // Enabling again starts from the values already changed. The position shrinks once more, from
    // 160 to about 85.3, but the scale is set anew from the factors and its own sign, so it stays
    // the same.
    item->SetActive(false);
    item->SetActive(true);
    EXPECT_FLOAT_EQ(item->position().x, 300 * sx * sx) << c.name;  // multiplied again
    EXPECT_FLOAT_EQ(item->position().y, 200 * sy * sy) << c.name;
    EXPECT_EQ(item->localScale, (Vec3{sx * c.mirrored, sy, 0})) << c.name;
  }
}

TEST_F(FitterTest, ScalablePositionMovesOnlyAndBothNeedAMainCanvas) {
  // Half of the 1920x1080 MainCanvas in both directions, so the factors are 0.5 once that canvas
  // exists.
  Screen::SetSize(960, 540);
  SceneObject* lone = Root("Lone");
  lone->localPosition = {100, 100, 9};
  lone->localScale = {2, 2, 2};
  lone->AddComponent<ScalableObject>();
  lone->AddComponent<ScalablePosition>();
  EXPECT_EQ(lone->localPosition, (Vec3{100, 100, 9}));  // no MainCanvas: nothing changes
  EXPECT_EQ(lone->localScale, (Vec3{2, 2, 2}));

  Root("MainCanvas")->size = {1920, 1080};
  SceneObject* parent = Root("Parent");
  // The parent's shift makes the item's absolute position differ from its local one, which shows
  // which of them is scaled.
  parent->localPosition = {100, 0, 0};
  SceneObject* item = parent->CreateChild("Item");
  item->localPosition = {100, 200, 9};
  item->localScale = {2, 2, 2};
  item->AddComponent<ScalablePosition>();
  EXPECT_EQ(item->position(), (Vec3{100, 100, 0}));  // absolute (200, 200) halved
  EXPECT_EQ(item->localScale, (Vec3{2, 2, 2}));
}

TEST(ScreenFitterRegistry, AllAreRegisteredWithTheirFields) {
  // A plain test without the fixture, so it brings its own engine context and registry.
  EngineContext engine;
  auto& r = engine.registry;
  RegisterScreenFitterComponents(r);
  RegisterScreenFitterComponents(r);  // twice is harmless
  for (const char* n : {"CanvasScreenFitter", "CameraScreenFitter", "BackgroundScreenFitter", "ScalableObject",
                        "ScalablePosition", "AnimatedObject"})
    EXPECT_TRUE(r.Find(n)) << n;
  // The vectors are compared whole, so a field that is added, renamed or moved fails here too.
  EXPECT_EQ(r.Find("CanvasScreenFitter")->FieldNames(),
            (std::vector<std::string>{"BaseWidth", "BaseHeight", "ZoomFactor", "BaseOffset"}));
  EXPECT_TRUE(r.Find("AnimatedObject")->FindOp("Go"));
}

}  // namespace
}  // namespace brivo
