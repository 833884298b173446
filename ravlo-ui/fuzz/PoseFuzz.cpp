// The pose payload of apiPushPoseData on any bytes: the last whole record or an error, never a
// crash or a read past the payload.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "cloud/PoseDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto pose = ravlo::decodeLastPose(std::span(data, size));
  if (pose && size < sizeof(ravlo::PoseRecord)) std::abort();
  return 0;
}
