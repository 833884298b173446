#pragma once

#include <QtGlobal>

namespace veyrun {

// One first-generation scanner's camera settings as a screen holds them.
struct SlamCameraState {
  // Seconds between two photos.
  double photoInterval = 2;
  bool isCameraOn = false;
  // The scanner's option to work without its camera: 1 on, 0 off.
  qint64 supportNoCamera = 0;
  // An anti-flicker code (ExposureTable).
  qint64 exposureFreq = 1;

  void copy(const SlamCameraState& other) { *this = other; }
  bool operator==(const SlamCameraState&) const = default;
};

}  // namespace veyrun
