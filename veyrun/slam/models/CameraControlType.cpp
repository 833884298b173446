/*
 * Maps camera settings to the numbers sent to the scanner and to fixed texts.
 */
#include "slam/models/CameraControlType.h"

namespace veyrun {

int cameraControlNumber(CameraControlType type) {
  // Enum values count from 0, so open gives 1 and interval, the seventh, 6 + 1 = 7. Inserting or
  // moving a value changes the numbers sent.
  return static_cast<int>(type) + 1;
}

QString cameraControlTypeText(CameraControlType type) {
  switch (type) {
    case CameraControlType::open:
      return QStringLiteral("CameraControlType.open");
    case CameraControlType::record:
      return QStringLiteral("CameraControlType.record");
    case CameraControlType::encShare:
      return QStringLiteral("CameraControlType.encShare");
    case CameraControlType::yuvShare:
      return QStringLiteral("CameraControlType.yuvShare");
    case CameraControlType::continuesShoot:
      return QStringLiteral("CameraControlType.continuesShoot");
    case CameraControlType::exposure:
      return QStringLiteral("CameraControlType.exposure");
    case CameraControlType::interval:
      return QStringLiteral("CameraControlType.interval");
  }
  // Only a value outside the enum gets this empty text.
  return {};
}

}  // namespace veyrun
