#pragma once
// Turns its camera with the device's orientation from the gyroscope. Until a reading
// arrives, four on-screen buttons turn it instead; the first reading hides them for good.
#include <cstdint>

#include "engine/component.h"

namespace brivo {

class CameraIMU : public ComponentOf<CameraIMU> {
 public:
  static constexpr const char* kTypeName = "CameraIMU";
  template <class B>
  static void Describe(B& b) {
    b.Op("CalibrateYAngle", &CameraIMU::CalibrateYAngle)
        .Op("ApplyCalibration", &CameraIMU::ApplyCalibration)
        .Op("RotateUp", &CameraIMU::RotateUp)
        .Op("RotateDown", &CameraIMU::RotateDown)
        .Op("RotateLeft", &CameraIMU::RotateLeft)
        .Op("RotateRight", &CameraIMU::RotateRight)
        .Op("RotateStop", &CameraIMU::RotateStop);
  }

  enum class Movement : int32_t { Stopped = 0, Up = 1, Down = 2, Left = 3, Right = 4 };

  // Angles in degrees.
  Movement movement_direction = Movement::Stopped;
  float initialYAngle = 0;
  float appliedGyroYAngle = 0;  // nothing writes it, so the calibration undoes the initial yaw
  float calibrationYAngle = 0;
  bool gyro_enabled = false;
  float euler_angle_x = 360;  // pitch in button mode, held in [280, 440] (80 degrees each way)
  float euler_angle_y = 0;    // yaw in button mode, unlimited

  void Start() override;
  void Update() override { ApplyGyroRotation(); }
  void OnGUI() override { CalibrateYAngle(); }

  void ApplyGyroRotation();
  void CalibrateYAngle();
  void ApplyCalibration();
  // For press and release of the on-screen buttons.
  void RotateUp();
  void RotateDown();
  void RotateLeft();
  void RotateRight();
  void RotateStop();
};

}  // namespace brivo
