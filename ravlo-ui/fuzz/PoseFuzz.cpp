// The pose payload of apiPushPoseData on any bytes: taken exactly when it is whole records,
// and then the pose is the last record's bytes, never a crash or a read past the payload.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "cloud/PoseDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t record = sizeof(ravlo::PoseRecord);
  const auto pose = ravlo::decodeLastPose(std::span(data, size));
  const bool whole = size > 0 && size % record == 0;
  if (pose.has_value() != whole) std::abort();
  if (pose && std::memcmp(&*pose, data + size - record, record) != 0) std::abort();
  return 0;
}
