#pragma once

#include <cstdint>
#include <span>

#include "CloudTypes.h"
#include "DecodeError.h"
#include "ElevationRamp.h"

namespace ravlo {

// A raw cloud: 16 header bytes then x, y, z float32 per point, coloured by height.
[[nodiscard]] DecodeResult<CloudPtr> decodeRawCloud(std::span<const std::uint8_t> payload);

// x, y, z float32 triples (little-endian, a whole number of them, at least one) as a cloud
// coloured by height; dense when every coordinate is finite. Every kernel builds the same bytes.
[[nodiscard]] CloudPtr heightColouredCloud(std::span<const std::uint8_t> xyz,
                                           RampKernel kernel = fastestRampKernel());

}  // namespace ravlo
