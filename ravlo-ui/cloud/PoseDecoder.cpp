/*
 * Copies out the last 40 bytes of a payload whose size is a nonzero multiple of 40, else reports
 * BadSize.
 */
#include "PoseDecoder.h"

#include <cstring>

namespace ravlo {

DecodeResult<PoseRecord> decodeLastPose(std::span<const std::uint8_t> payload) {
  if (payload.empty() || payload.size() % sizeof(PoseRecord) != 0) {
    return tl::unexpected(DecodeError::BadSize);
  }
  PoseRecord pose;
  std::memcpy(&pose, payload.data() + payload.size() - sizeof(PoseRecord), sizeof(PoseRecord));
  return pose;
}

}  // namespace ravlo
