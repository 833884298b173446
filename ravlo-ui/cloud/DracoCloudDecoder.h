#pragma once

#include <cstdint>
#include <span>

#include "CloudTypes.h"
#include "DecodeError.h"

namespace ravlo {

// 16 header bytes then one Draco point cloud; only its first position attribute is read and
// every point is coloured by height (a colour attribute is ignored).
[[nodiscard]] DecodeResult<CloudPtr> decodeDracoCloud(std::span<const std::uint8_t> payload);

}  // namespace ravlo
