// The Draco payload decoder on any bytes: it answers with a cloud or an error, and never
// crashes, throws or decodes more points than its limits allow.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "cloud/DracoCloudDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr ravlo::DracoLimits limits;
  const auto cloud = ravlo::decodeDracoCloud(std::span(data, size), limits);
  if (cloud && (*cloud)->size() > limits.maxPoints) {
    std::abort();
  }
  return 0;
}
