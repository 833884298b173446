#pragma once

#include <optional>

#include "slam/src/rtk/RtkProjectionConfig.h"

namespace veyrun {

// What the job configuration dialog returns: the switch and the projection chosen with it.
struct SlamJobConfig {
  bool realtimeOrientation = false;
  std::optional<RtkProjectionConfig> projectionConfig;

  bool operator==(const SlamJobConfig&) const = default;
};

}  // namespace veyrun
