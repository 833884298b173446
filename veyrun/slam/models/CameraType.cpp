/*
 * Maps each camera type to a fixed text; other values give a null QString.
 */
#include "slam/models/CameraType.h"

namespace veyrun {

QString cameraTypeText(CameraType type) {
  switch (type) {
    case CameraType::optical:
      return QStringLiteral("CameraType.optical");
    case CameraType::color:
      return QStringLiteral("CameraType.color");
  }
  return {};
}

}  // namespace veyrun
