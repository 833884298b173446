#pragma once

#include <array>
#include <cstdint>

namespace ravlo {

// One scanner pose as pushed, 40 bytes little-endian. Only x, y, z are read here; the
// other fields come from the scanner and are kept unchanged.
struct PoseRecord {
  std::uint32_t head = 0;
  std::array<std::uint8_t, 8> stamp{};
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  std::array<std::uint32_t, 4> tail{};
};

static_assert(sizeof(PoseRecord) == 40, "a pose record is 40 bytes on the wire");

}  // namespace ravlo
