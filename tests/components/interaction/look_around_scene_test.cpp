// The look-around scene: a gyroscope camera, held rotate buttons and a panorama that
// shows where the camera looks.
#include <gtest/gtest.h>

#include "components/interaction/camera_imu.h"
#include "components/interaction/hold_button.h"
#include "components/interaction/panorama_view.h"
#include "interaction_fixture.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/widgets.h"

namespace brivo {
namespace {

// Checks the path from input to picture: a held button or a gyroscope reading acts on the camera,
// and the panorama's position follows the camera's angles. One plain test covers the
// angle-to-offset arithmetic alone. The others load the LookAround scene through a shared fixture,
// drive it with input and frame steps, then read back camera state, positions, log lines or the
// active scene.
TEST(PanoramaOffset, FollowsYawAroundTheTurnAndSignedPitch) {
  PanoramaView view;
  view.TurnWidth = 3840;
  view.PitchScale = 3.375f;
  // Yaw wraps into one turn before scaling: -10 becomes 350, and 350 / 360 * 3840 gives -3733.333.
  // Pitch wraps to a signed angle: 300 becomes -60, times 3.375 is -202.5, while 440 becomes 80
  // and gives 270.
  struct Case {
    float yaw, pitch;
    Vec2 expect;
  } cases[] = {
      {0, 0, {0, 0}},         {90, 0, {-960, 0}},      {359, 0, {-3829.333f, 0}},
      {-10, 0, {-3733.333f, 0}}, {720, 0, {0, 0}},     {0, 300, {0, -202.5f}},  // 60 degrees up
      {0, 80, {0, 270}},      {0, 440, {0, 270}},      {0, 360, {0, 0}},
  };
  for (auto& c : cases) {
    Vec2 got = view.OffsetFor(c.yaw, c.pitch);
    EXPECT_NEAR(got.x, c.expect.x, 1e-2) << c.yaw << ", " << c.pitch;
    EXPECT_NEAR(got.y, c.expect.y, 1e-2) << c.yaw << ", " << c.pitch;
  }
}

class LookAroundTest : public test::InteractionTest {
 protected:
  void SetUp() override {
    InteractionTest::SetUp();
    // The pictures come from generated content; stand-ins keep this test independent of it.
    for (const char* key : {"Backgrounds/home", "LookAround/panorama", "UI/Buttons/arrow_left", "UI/Buttons/arrow_right",
                            "UI/Buttons/back"})
      root_.Write(std::string(key) + ".png", "png");
    // A one-object scene is enough for the back button to have something to load.
    root_.Write("scenes/ProgramScreen.json", R"({"objects": [{"name": "ProgramMarker"}]})");
    Resources::SetRoots({root_.str(), std::string(BRIVO_SOURCE_DIR) + "/assets"});
    engine_.scenes.LoadScene("LookAround");
    Step();  // loads at the end of the frame
    Step();  // first frame of the scene
  }
  SceneObject* Find(const std::string& name) { return engine_.scenes.Find(name); }
  CameraIMU* Imu() { return Find("MainCamera")->GetComponent<CameraIMU>(); }
  Vec3 PanoramaAt() { return Find("Canvas/Panorama")->localPosition; }
  void Hold(const std::string& button, int frames) {
    Vec2 at = Find(button)->position().xy();
    Press(at);
    // The press already runs the first held frame, so only frames - 1 remain.
    Step(frames - 1);
    Release(at);
  }

  test::TempRoot root_;
};

TEST_F(LookAroundTest, LoadsWithEveryButtonBound) {
  ASSERT_NE(engine_.scenes.ActiveScene(), nullptr);
  ASSERT_EQ(engine_.scenes.ActiveScene()->name(), "LookAround");
  for (const char* name : {"ButtonRotateLeft", "ButtonRotateRight", "ButtonRotateUp", "ButtonRotateDown"}) {
    auto* b = Find(name)->GetComponent<HoldButton>();
    ASSERT_NE(b, nullptr) << name;
    ASSERT_EQ(b->OnRelease.size(), 1u);
    EXPECT_EQ(b->OnRelease[0].text, "MainCamera:CameraIMU.RotateStop");
  }
  EXPECT_NEAR(PanoramaAt().x, -960, 1e-3);
  EXPECT_NEAR(PanoramaAt().y, 0, 1e-3);
}

TEST_F(LookAroundTest, HeldButtonsTurnTheCameraAndSlideThePanorama) {
  LogCapture log;
  Hold("ButtonRotateLeft", 60);  // turns from the press frame on; the release frame turns no more
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"RotateLeft", "RotateStop"}));
  EXPECT_NEAR(Imu()->euler_angle_y, -25, 1e-3);
  // The camera's yaw runs below zero here, so a turn is added: -25 becomes 335, and the panorama
  // belongs near -960 - 3573.3 = -4533.3.
  float yaw = 360 + Imu()->euler_angle_y;
  EXPECT_NEAR(PanoramaAt().x, -960 - yaw / 360 * 3840, 0.5);
  Step(30);
  EXPECT_EQ(Imu()->movement_direction, CameraIMU::Movement::Stopped);

  Hold("ButtonRotateUp", 60);
  // Unlike yaw, pitch reads just under a full turn when looking up: about 335, so -25 after the
  // subtraction and a panorama y near -84.4.
  float pitch = Imu()->euler_angle_x - 360;
  EXPECT_NEAR(pitch, -25, 1e-3);
  EXPECT_NEAR(PanoramaAt().y, pitch * 3.375f, 0.05);  // looking up lowers the picture
}

TEST_F(LookAroundTest, GyroscopeReadingHidesTheButtons) {
  Input::Get().Push({InputEvent::Type::Gyro, {}, {}, Quat{0.1f, 0, 0, 0.995f}.Normalized()});
  Step();
  EXPECT_TRUE(Imu()->gyro_enabled);
  for (const char* name : {"ButtonRotateLeft", "ButtonRotateRight", "ButtonRotateUp", "ButtonRotateDown"})
    EXPECT_EQ(Find(name), nullptr) << name;  // hidden objects are not found
  EXPECT_NE(Find("ButtonBack"), nullptr);
}

TEST_F(LookAroundTest, BackButtonLoadsTheProgrammeScreen) {
  LogCapture log;
  Vec2 at = Find("ButtonBack")->position().xy();
  Press(at);
  Release(at);
  EXPECT_TRUE(log.Contains("BackToProgramme"));
  ASSERT_NE(engine_.scenes.ActiveScene(), nullptr);
  EXPECT_EQ(engine_.scenes.ActiveScene()->name(), "ProgramScreen");
}

TEST_F(LookAroundTest, HoldButtonReleasesEvenWhenHiddenMeanwhile) {
  // Taken before the button is hidden, because Find returns null for it afterwards and the release
  // still needs the point.
  Vec2 at = Find("ButtonRotateRight")->position().xy();
  Press(at);
  EXPECT_EQ(Imu()->movement_direction, CameraIMU::Movement::Right);
  Find("ButtonRotateRight")->SetActive(false);
  Release(at);
  EXPECT_EQ(Imu()->movement_direction, CameraIMU::Movement::Stopped);
}

}  // namespace
}  // namespace brivo
