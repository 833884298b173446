#include "RawCloudDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "ElevationRamp.h"
#include "FiniteFloats.h"
#include "GeneratedPoints.h"

namespace ravlo {

namespace {

constexpr std::size_t headerBytes = 16;
constexpr std::size_t pointBytes = 12;
// The heights of one block stay in L1 between gathering and colouring.
constexpr std::size_t rawBlockPoints = 256;

// The packed colour of every point, from its height.
std::vector<std::uint32_t> heightColours(const std::uint8_t* xyz, std::size_t count) {
  std::vector<std::uint32_t> colours(count);
  std::array<float, rawBlockPoints> heights{};
  for (std::size_t first = 0; first < count; first += rawBlockPoints) {
    const std::size_t n = std::min(rawBlockPoints, count - first);
    for (std::size_t i = 0; i < n; ++i) {
      std::memcpy(&heights[i], xyz + pointBytes * (first + i) + 8, sizeof(float));
    }
    elevationColors(std::span(heights.data(), n), std::span(colours).subspan(first, n));
  }
  return colours;
}

}  // namespace

DecodeResult<CloudPtr> decodeRawCloud(std::span<const std::uint8_t> payload) {
  if (payload.size() < headerBytes || (payload.size() - headerBytes) % pointBytes != 0) {
    return tl::unexpected(DecodeError::BadSize);
  }
  const std::size_t count = (payload.size() - headerBytes) / pointBytes;
  if (count == 0) {
    return tl::unexpected(DecodeError::NoPoints);
  }
  return heightColouredCloud(payload.subspan(headerBytes));
}

CloudPtr heightColouredCloud(std::span<const std::uint8_t> xyz) {
  const std::size_t count = xyz.size() / pointBytes;
  const std::vector<std::uint32_t> colours = heightColours(xyz.data(), count);
  CloudPtr cloud = makeCloud();
  GeneratedPoints(count, [&](std::size_t i, Point& p) {
    storePoint(p, xyz.data() + pointBytes * i, colours[i], i + 1 < count);
  }).assignTo(*cloud);
  cloud->width = static_cast<std::uint32_t>(count);
  cloud->height = 1;
  cloud->is_dense = allFinite(xyz);
  return cloud;
}

}  // namespace ravlo
