// The raw cloud payload of apiPushCloudData on any bytes: a cloud or an error, never a crash,
// and never more points than the payload's bytes hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "cloud/RawCloudDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto cloud = ravlo::decodeRawCloud(std::span(data, size));
  if (cloud && 16 + 12 * (*cloud)->size() > size) std::abort();
  return 0;
}
