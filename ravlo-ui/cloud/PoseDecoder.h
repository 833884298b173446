#pragma once

#include <cstdint>
#include <span>

#include "DecodeError.h"
#include "PoseRecord.h"

namespace ravlo {

// One or more 40-byte records back to back; only the last one is applied, so only it is
// returned.
[[nodiscard]] DecodeResult<PoseRecord> decodeLastPose(std::span<const std::uint8_t> payload);

}  // namespace ravlo
