#pragma once

#include <cstdint>
#include <span>

#include "CloudTypes.h"
#include "DecodeError.h"
#include "PoseRecord.h"

namespace ravlo {

struct ComposeFrame {
  PoseRecord pose;
  CloudPtr cloud;  // may be empty: a frame without points still carries its pose
};

// A composed frame: a 70-byte header with one pose and the cloud size M, then M bytes of
// 16-byte coloured points; the size must be exactly 70 + M.
[[nodiscard]] DecodeResult<ComposeFrame> decodeComposeFrame(std::span<const std::uint8_t> payload);

}  // namespace ravlo
