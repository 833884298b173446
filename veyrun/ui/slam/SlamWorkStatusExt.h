#pragma once

#include <optional>

#include <QString>

#include "slam/models/DeviceState.h"

namespace veyrun {

// The run state as the work page names it.
class SlamWorkStatusExt {
 public:
  // "Working", "Standby" (stand-by and ended jobs) or "Disconnected" (initiating, or none).
  [[nodiscard]] static QString text(std::optional<DeviceState> state);
};

}  // namespace veyrun
