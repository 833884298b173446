#pragma once

#include <QString>

namespace veyrun {

// The seven camera settings the controller can change. Their order decides the setting
// numbers sent to the scanner; it is not settled on the scanner side, so it follows the
// CameraSet fields: open is 1, exposure 6.
enum class CameraControlType {
  open,
  record,
  encShare,
  yuvShare,
  continuesShoot,
  exposure,
  interval
};

// The setting number sent for a value: its position plus one.
[[nodiscard]] int cameraControlNumber(CameraControlType type);
// "CameraControlType." followed by the value's name.
[[nodiscard]] QString cameraControlTypeText(CameraControlType type);

}  // namespace veyrun
