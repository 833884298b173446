#pragma once

#include <optional>

#include <QtGlobal>

#include "slam/models/SlamDeviceType.h"

namespace veyrun {

// What the controllers ask of the firmware repository: the newest release it knows of a
// firmware family. UI thread only.
class FirmwareTools {
 public:
  virtual ~FirmwareTools() = default;
  // The `version` of the family's tool's latest release; none without a tool or release.
  [[nodiscard]] virtual std::optional<qint64> latestVersion(SlamDeviceType family) const = 0;
};

}  // namespace veyrun
