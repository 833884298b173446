/*
 * Unpacks a camera's state word into booleans once, at construction, and prints those booleans as
 * one line of text.
 */
#include "slam/models/CameraState.h"

#include "slam/models/RecordText.h"

namespace veyrun {

CameraState::CameraState(qint64 value) : state(value) {
  // The masks work on unsigned bits: 0x13 sets on, recordOn and isSnapping. Bits above 0x20
  // survive only in state.
  const auto bits = static_cast<quint64>(value);
  on = (bits & 0x1) != 0;
  recordOn = (bits & 0x2) != 0;
  encShareOn = (bits & 0x4) != 0;
  yuvShareOn = (bits & 0x8) != 0;
  isSnapping = (bits & 0x10) != 0;
  isContinuesShoot = (bits & 0x20) != 0;
}

QString CameraState::toString() const {
  using recordText::boolean;
  return QStringLiteral(
             "CameraState{on: %1, recordOn: %2, encShareOn: %3, yuvShareOn: %4, isSnapping: %5, "
             "isContinuesShoot: %6 }")
      .arg(boolean(on), boolean(recordOn), boolean(encShareOn), boolean(yuvShareOn),
           boolean(isSnapping), boolean(isContinuesShoot));
}

}  // namespace veyrun
