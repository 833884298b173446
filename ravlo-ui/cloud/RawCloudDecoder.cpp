#include "RawCloudDecoder.h"

#include <cmath>

#include "ElevationRamp.h"
#include "PayloadBytes.h"

namespace ravlo {

namespace {

constexpr std::size_t headerBytes = 16;
constexpr std::size_t pointBytes = 12;

}  // namespace

DecodeResult<CloudPtr> decodeRawCloud(std::span<const std::uint8_t> payload) {
  if (payload.size() < headerBytes || (payload.size() - headerBytes) % pointBytes != 0) {
    return tl::unexpected(DecodeError::BadSize);
  }
  const std::size_t count = (payload.size() - headerBytes) / pointBytes;
  if (count == 0) {
    return tl::unexpected(DecodeError::NoPoints);
  }
  CloudPtr cloud = makeCloud();
  cloud->points.reserve(count);
  bool dense = true;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = headerBytes + pointBytes * i;
    const float x = readLe<float>(payload, at);
    const float y = readLe<float>(payload, at + 4);
    const float z = readLe<float>(payload, at + 8);
    dense = dense && std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
    const Rgb rgb = elevationColor(z);
    cloud->points.emplace_back(x, y, z, rgb.r, rgb.g, rgb.b, std::uint8_t{255});
  }
  cloud->width = static_cast<std::uint32_t>(cloud->points.size());
  cloud->height = 1;
  cloud->is_dense = dense;
  return cloud;
}

}  // namespace ravlo
