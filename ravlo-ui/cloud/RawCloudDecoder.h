#pragma once

#include <cstdint>
#include <span>

#include "CloudTypes.h"
#include "DecodeError.h"

namespace ravlo {

// A raw cloud: 16 header bytes then x, y, z float32 per point, coloured by height.
[[nodiscard]] DecodeResult<CloudPtr> decodeRawCloud(std::span<const std::uint8_t> payload);

}  // namespace ravlo
