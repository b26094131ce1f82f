/*
 * Sets the camera's rotation on each update from one of two sources. The Rotate operations only
 * record a direction; ApplyGyroRotation() reads it and steps pitch and yaw by the elapsed time.
 * Once gyro_enabled is set, that direction and those angles no longer steer the camera.
 * ApplyCalibration() is a separate step that turns whatever rotation the camera has at that
 * moment.
 */
#include "components/interaction/camera_imu.h"

#include "engine/clock.h"
#include "engine/engine_context.h"
#include "engine/log.h"
#include "engine/object.h"

namespace brivo {

namespace {
constexpr const char* kRotateButtons[] = {"ButtonRotateLeft", "ButtonRotateRight", "ButtonRotateUp",
                                          "ButtonRotateDown"};
constexpr float kDegreesPerSecond = 25;
}  // namespace

void CameraIMU::Start() {
  engine().input.SetGyroEnabled(true);
  initialYAngle = object().eulerAngles().y;
}

void CameraIMU::ApplyGyroRotation() {
  SceneObject& cam = object();
  Quat attitude = engine().input.gyroAttitude();
  // w is not looked at: a device without a gyroscope reads (0, 0, 0, w).
  if (!gyro_enabled && (attitude.x != 0 || attitude.y != 0 || attitude.z != 0)) {
    // Nothing here clears this flag, so a later all-zero reading does not bring button mode back.
    gyro_enabled = true;
    for (const char* name : kRotateButtons)
      if (SceneObject* button = engine().scenes.Find(name)) button->SetActive(false);
  }
  if (gyro_enabled) {
    // Fixed turns from the device's frame into the y-up world.
    cam.SetRotation(attitude);
    // Multiplied on the right, this half turn is about the device's own z axis; the next line
    // multiplies on the left and so turns about the world's axes. Swapping sides would give
    // another orientation.
    cam.SetRotation(cam.rotation() * Quat::AngleAxis(180, {0, 0, 1}));
    cam.SetRotation(Quat::Euler(90, 180, 0) * cam.rotation());
    return;
  }
  // Scaled by frame time so the speed does not depend on the frame rate: a frame of 0.02 s turns
  // 0.5 degrees.
  float step = kDegreesPerSecond * Time::deltaTime();
  switch (movement_direction) {
    case Movement::Up:
      if (euler_angle_x > 280) euler_angle_x -= step;
      break;
    case Movement::Down:
      if (euler_angle_x < 440) euler_angle_x += step;
      break;
    case Movement::Left: euler_angle_y -= step; break;
    case Movement::Right: euler_angle_y += step; break;
    case Movement::Stopped: break;
  }
  cam.SetEulerAngles({euler_angle_x, euler_angle_y, cam.eulerAngles().z});
}

void CameraIMU::CalibrateYAngle() { calibrationYAngle = appliedGyroYAngle - initialYAngle; }

void CameraIMU::ApplyCalibration() {
  SceneObject& cam = object();
  cam.SetRotation(Quat::AngleAxis(-calibrationYAngle, {0, 1, 0}) * cam.rotation());
}

void CameraIMU::RotateUp() {
  Log::Info("RotateUp");
  movement_direction = Movement::Up;
}
void CameraIMU::RotateDown() {
  Log::Info("RotateDown");
  movement_direction = Movement::Down;
}
void CameraIMU::RotateLeft() {
  Log::Info("RotateLeft");
  movement_direction = Movement::Left;
}
void CameraIMU::RotateRight() {
  Log::Info("RotateRight");
  movement_direction = Movement::Right;
}
void CameraIMU::RotateStop() {
  Log::Info("RotateStop");
  movement_direction = Movement::Stopped;
}

}  // namespace brivo
