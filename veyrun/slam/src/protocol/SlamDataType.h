#pragma once

#include <cstdint>
#include <optional>

#include <QString>

namespace veyrun {

// Kind of one live payload; the position is the type code on the relay's stream.
enum class SlamDataType : std::uint8_t {
  pointCloud,
  pointCloudCompressed,
  pose,
  frameData,
  json,
};

// The type for a wire code; nothing for codes 5 and above.
[[nodiscard]] std::optional<SlamDataType> slamDataTypeFromCode(std::uint32_t code);
// "SlamDataType." followed by the member's name.
[[nodiscard]] QString toString(SlamDataType type);

}  // namespace veyrun
