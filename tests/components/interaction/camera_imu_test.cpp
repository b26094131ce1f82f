/*
 * Steps a camera controller through frames with button calls and scripted gyroscope readings, and
 * checks the angles it keeps and the rotation the camera gets. The controller begins in button
 * mode, where a held direction adds to its stored pitch and yaw. The first reading with a nonzero
 * x, y or z switches it for good to following the gyroscope. The fixture adds the camera as root 0
 * and the canvas as root 1, and the button checks rely on that order.
 */
#include "components/interaction/camera_imu.h"

#include <gtest/gtest.h>

#include <cmath>

#include "interaction_fixture.h"
#include "engine/log.h"
#include "engine/widgets.h"

namespace brivo {
namespace {

using Movement = CameraIMU::Movement;
constexpr const char* kButtons[] = {"ButtonRotateLeft", "ButtonRotateRight", "ButtonRotateUp", "ButtonRotateDown"};
// About 0.4167 degrees, which is also the furthest the pitch may run past its limit.
constexpr float kStep = 25.0f / 60.0f;  // one frame of a held button at 60 fps

// Same rotation, whatever the sign of the quaternion.
void ExpectSameRotation(Quat a, Quat b) {
  // For unit quaternions this is the cosine of half the angle between them, and negating one
  // changes only its sign. A tolerance of 1e-5 therefore lets through about half a degree.
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f) << a.ToString() << " vs " << b.ToString();
}

// Angles in degrees, compared around the circle (359.99 is near 0).
::testing::AssertionResult AngleNear(float a, float b, float tol) {
  // The remainder lies between -180 and 180, so 385 against 25 gives 0 and 359.99 against 0 gives
  // 0.01 after fabs.
  float d = std::fabs(std::remainder(a - b, 360.0f));
  if (d <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " is " << d << " degrees from " << b;
}

class GyroTest : public test::InteractionTest {
 protected:
  void SetUp() override {
    InteractionTest::SetUp();
    cam_ = Root("MainCamera");
    cam_->localPosition = {960, 540, -10};
    cam_->AddComponent<Camera>();
    imu_ = cam_->AddComponent<CameraIMU>();
    SceneObject* canvas = Root("Canvas");
    for (const char* name : kButtons) canvas->CreateChild(name)->size = {100, 100};
  }
  // The reading waits in the input queue, so the next Step is the frame that acts on it.
  void Gyro(Quat q) { Input::Get().Push({InputEvent::Type::Gyro, {}, {}, q}); }
  bool ButtonsShown() {
    for (const char* name : kButtons)
      if (!scene_->Root(1)->Find(name)->activeSelf()) return false;
    return true;
  }
  // Not the opposite of ButtonsShown: with some buttons active and others not, both return false.
  bool ButtonsHidden() {
    for (const char* name : kButtons)
      if (scene_->Root(1)->Find(name)->activeSelf()) return false;
    return true;
  }

  SceneObject* cam_ = nullptr;
  CameraIMU* imu_ = nullptr;
};

TEST_F(GyroTest, FirstFrameSwitchesTheGyroscopeOnAndTakesTheYaw) {
  cam_->SetEulerAngles({0, 30, 0});
  EXPECT_FALSE(Input::Get().GyroEnabled());
  Step();
  EXPECT_TRUE(Input::Get().GyroEnabled());
  EXPECT_NEAR(imu_->initialYAngle, 30, 1e-3);
  // The GUI step: nothing writes the applied yaw, so the calibration undoes the initial one.
  EXPECT_NEAR(imu_->calibrationYAngle, -30, 1e-3);
  // Button mode has already set the camera to (360, 0, roll).
  EXPECT_TRUE(AngleNear(cam_->eulerAngles().y, 0, 1e-3f));
  imu_->ApplyCalibration();
  EXPECT_TRUE(AngleNear(cam_->eulerAngles().y, 30, 1e-3f));
  // The calibration is the applied yaw minus the initial one: 50 - 30 = 20, as 0 - 30 gave -30
  // above.
  imu_->appliedGyroYAngle = 50;
  imu_->CalibrateYAngle();
  EXPECT_NEAR(imu_->calibrationYAngle, 20, 1e-3);
}

TEST_F(GyroTest, RotateOperationsSetTheDirectionAndLog) {
  struct Case {
    void (*op)(CameraIMU&);
    const char* label;
    Movement direction;
  } cases[] = {
      {[](CameraIMU& m) { m.RotateUp(); }, "RotateUp", Movement::Up},
      {[](CameraIMU& m) { m.RotateDown(); }, "RotateDown", Movement::Down},
      {[](CameraIMU& m) { m.RotateLeft(); }, "RotateLeft", Movement::Left},
      {[](CameraIMU& m) { m.RotateRight(); }, "RotateRight", Movement::Right},
      {[](CameraIMU& m) { m.RotateStop(); }, "RotateStop", Movement::Stopped},
  };
  for (auto& c : cases) {
    // A new capture for each case, so the comparison sees one operation's output. No frame runs:
    // the direction must change within the call itself.
    LogCapture log;
    c.op(*imu_);
    EXPECT_EQ(imu_->movement_direction, c.direction);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{c.label});
  }
}

TEST_F(GyroTest, HeldButtonsTurnTwentyFiveDegreesPerSecond) {
  struct Case {
    void (*op)(CameraIMU&);
    int frames;
    // Pitch starts at 360 and yaw at 0. Left for 120 frames is 2 s, so 0 - 50; up for 30 frames is
    // 360 - 12.5 = 347.5.
    float pitch, yaw;
  } cases[] = {
      {[](CameraIMU& m) { m.RotateLeft(); }, 120, 360, -50},
      {[](CameraIMU& m) { m.RotateRight(); }, 60, 360, 25},
      {[](CameraIMU& m) { m.RotateDown(); }, 60, 385, 0},
      {[](CameraIMU& m) { m.RotateUp(); }, 30, 347.5f, 0},
  };
  for (auto& c : cases) {
    // Builds a new scene and camera, so no case inherits the angles of the one before.
    SetUp();
    Step();
    c.op(*imu_);
    Step(c.frames);
    EXPECT_NEAR(imu_->euler_angle_x, c.pitch, 1e-3);
    EXPECT_NEAR(imu_->euler_angle_y, c.yaw, 1e-3);
    Vec3 e = cam_->eulerAngles();
    EXPECT_TRUE(AngleNear(e.x, c.pitch, 1e-2f));
    EXPECT_TRUE(AngleNear(e.y, c.yaw, 1e-2f));
    imu_->RotateStop();
    // Without the stop, these 30 frames would add another 12.5 degrees.
    Step(30);
    EXPECT_NEAR(imu_->euler_angle_y, c.yaw, 1e-3);
  }
}

TEST_F(GyroTest, PitchIsHeldEightyDegreesEachWayTestedBeforeTheStep) {
  Step();
  imu_->RotateUp();
  // 192 frames of 25/60 degrees make 80, which takes the pitch from 360 to its limit of 280.
  Step(192);  // 3.2 s
  EXPECT_NEAR(imu_->euler_angle_x, 280, 0.01);
  // The limit is tested before the step, so rounding that leaves the pitch a hair above 280 allows
  // one more full step. The resting value thus lies within one step below 280.
  Step(120);
  float held = imu_->euler_angle_x;
  EXPECT_LE(held, 280.0f);
  EXPECT_GT(held, 280.0f - kStep);
  Step(60);
  EXPECT_EQ(imu_->euler_angle_x, held);
  EXPECT_TRUE(AngleNear(cam_->eulerAngles().x, held, 1e-2f));

  struct Case {
    void (*op)(CameraIMU&);
    float from, after;
  } cases[] = {
      {[](CameraIMU& m) { m.RotateUp(); }, 280.1f, 280.1f - kStep},  // just above the limit: one more full step
      {[](CameraIMU& m) { m.RotateUp(); }, 280.0f, 280.0f},
      {[](CameraIMU& m) { m.RotateDown(); }, 439.9f, 439.9f + kStep},
      {[](CameraIMU& m) { m.RotateDown(); }, 440.0f, 440.0f},
  };
  for (auto& c : cases) {
    c.op(*imu_);
    imu_->euler_angle_x = c.from;
    // From 280.1 the first frame steps to about 279.683 and the other nine do nothing; from 280 no
    // frame steps.
    Step(10);
    EXPECT_NEAR(imu_->euler_angle_x, c.after, 1e-4) << c.from;
  }
}

TEST_F(GyroTest, ZeroReadingKeepsButtonMode) {
  Step();
  // A reading counts as zero by its x, y and z alone, whatever w holds.
  for (Quat q : {Quat{0, 0, 0, 1}, Quat{0, 0, 0, -1}, Quat{0, 0, 0, 0.3f}}) {
    Gyro(q);
    Step();
    EXPECT_FALSE(imu_->gyro_enabled);
    EXPECT_TRUE(ButtonsShown());
  }
  imu_->RotateLeft();
  Step(60);
  EXPECT_NEAR(imu_->euler_angle_y, -25, 1e-3);
}

TEST_F(GyroTest, FirstNonZeroReadingHidesTheButtonsAndTurnsTheCameraInThatFrame) {
  Step();
  imu_->RotateLeft();
  Step(10);
  // ExpectSameRotation needs unit length: the raw values have a squared length of 0.95, which
  // would fail it.
  Quat attitude = Quat{0.2f, -0.1f, 0.3f, 0.9f}.Normalized();
  Gyro(attitude);
  Step();
  EXPECT_TRUE(imu_->gyro_enabled);
  EXPECT_TRUE(ButtonsHidden());
  // The order matters: the half turn about z goes on the right, within the attitude's own frame,
  // and the constant rotation goes on the left.
  auto mapped = [](Quat q) { return Quat::Euler(90, 180, 0) * (q * Quat::AngleAxis(180, {0, 0, 1})); };
  ExpectSameRotation(cam_->rotation(), mapped(attitude));

  // The mode never goes back, and the buttons no longer turn anything.
  float yaw_before = imu_->euler_angle_y;
  Gyro({0, 0, 0, 1});
  // RotateLeft is still in force, so in button mode these frames would turn the yaw by 12.5
  // degrees. The zero reading is now taken as a pose like any other.
  Step(30);
  EXPECT_TRUE(imu_->gyro_enabled);
  EXPECT_TRUE(ButtonsHidden());
  EXPECT_EQ(imu_->euler_angle_y, yaw_before);
  ExpectSameRotation(cam_->rotation(), mapped({0, 0, 0, 1}));
}

TEST_F(GyroTest, MissingButtonsAreNoFault) {
  scene_->Root(1)->SetActive(false);  // nothing to find by name
  Step();
  Gyro(Quat{0, 0.5f, 0, 0.866f});
  Step();
  EXPECT_TRUE(imu_->gyro_enabled);
}

}  // namespace
}  // namespace brivo
