#pragma once

#include <QString>
#include <QtGlobal>

namespace veyrun {

// One camera's state word, each boolean true when its bit is 1.
struct CameraState {
  qint64 state = 0;
  bool on = false;
  bool recordOn = false;
  bool encShareOn = false;
  bool yuvShareOn = false;
  bool isSnapping = false;
  bool isContinuesShoot = false;

  CameraState() = default;
  explicit CameraState(qint64 value);

  [[nodiscard]] QString toString() const;
};

}  // namespace veyrun
