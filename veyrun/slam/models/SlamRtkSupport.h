#pragma once

#include "slam/models/SlamDeviceType.h"

namespace veyrun {

// Whether the model carries an RTK module the job configuration can orient with.
[[nodiscard]] constexpr bool isSupportRtk(SlamDeviceType model) {
  return model == SlamDeviceType::quillon;
}

}  // namespace veyrun
