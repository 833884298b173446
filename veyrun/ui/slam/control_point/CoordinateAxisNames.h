#pragma once

#include <optional>

#include <QString>

#include "slam/src/gcp/CoordinateSystemType.h"

namespace veyrun {

// The RTK module's message key that names `axis` (0 to 2) of a coordinate type: latitude,
// longitude and altitude for BLH; east, north and elevation for ENU; north, east and
// elevation for NEU. XYZ axes have no key (their name is the letter), nor has another axis.
[[nodiscard]] std::optional<QString> coordinateAxisNameKey(CoordinateSystemType type, int axis);

}  // namespace veyrun
