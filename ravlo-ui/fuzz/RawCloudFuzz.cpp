// The raw cloud payload of apiPushCloudData on any bytes: taken exactly when it is a header
// and at least one whole point, and then the cloud holds one point per 12 bytes with the
// payload's coordinates, in order; never a crash.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "cloud/RawCloudDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto cloud = ravlo::decodeRawCloud(std::span(data, size));
  const bool whole = size > 16 && (size - 16) % 12 == 0;
  if (cloud.has_value() != whole) std::abort();
  if (!cloud) return 0;
  const auto& points = **cloud;
  if (points.size() != (size - 16) / 12) std::abort();
  bool finite = true;
  for (std::size_t i = 0; i < points.size(); ++i) {
    float xyz[3];
    std::memcpy(xyz, data + 16 + 12 * i, sizeof xyz);
    if (std::memcmp(xyz, points[i].data, sizeof xyz) != 0) std::abort();
    finite = finite && std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]);
  }
  if (points.is_dense != finite) std::abort();
  return 0;
}
