#pragma once

#include <cstdint>
#include <span>

#include "CloudTypes.h"
#include "DecodeError.h"

namespace ravlo {

// How many points a Draco payload may make the decoder allocate.
struct DracoLimits {
  // A few times the largest frame: the app takes frames of at most 10 MiB, under a million
  // raw points.
  std::uint32_t maxPoints = 4u << 20;
  // Draco spends next to nothing on a run of equal values, so no size bounds a cloud for
  // certain; scanner frames spend well over a bit on each point, and this many points per
  // payload byte (1/32 bit each) leaves room for the most regular scene.
  std::uint32_t maxPointsPerByte = 256;
};

// 16 header bytes then one Draco point cloud; only its first position attribute is read and
// every point is coloured by height (a colour attribute is ignored). A cloud that declares
// more points than limits allow for its size is refused before decoding (TooManyPoints), as
// is anything but a point cloud (DracoFailed): only a point cloud's count is read up front.
// A position of fewer than three components or of bools is none (NoPosition).
[[nodiscard]] DecodeResult<CloudPtr> decodeDracoCloud(std::span<const std::uint8_t> payload,
                                                      const DracoLimits& limits = {});

}  // namespace ravlo
