#pragma once

#include <QString>

#include "slam/models/SlamDeviceType.h"

namespace veyrun {

// The descriptor of one scanner model of a build flavour's model table.
struct SlamSettings {
  SlamDeviceType type = SlamDeviceType::unknown;
  QString calibFileName;  // base name of the model's calibration file
  QString name;           // display name
  QString id;             // lower case; prefix of serial numbers and access-point names
  QString apPrefix;       // access-point prefix of the hardware

  bool operator==(const SlamSettings&) const = default;
};

}  // namespace veyrun
