#pragma once

#include <cstdint>
#include <span>

namespace ravlo {

// True when no float32 in `bytes` (a whole number of them) is NaN or infinite.
[[nodiscard]] bool allFinite(std::span<const std::uint8_t> bytes);

// True when the first three float32 of every 16-byte record in `records` are finite; the last
// four bytes of each are not looked at.
[[nodiscard]] bool allFiniteXyzOf16(std::span<const std::uint8_t> records);

}  // namespace ravlo
