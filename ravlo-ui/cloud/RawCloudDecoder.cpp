/*
 * Turns packed x, y, z floats into a coloured cloud. decodeRawCloud checks the size and skips the
 * header; heightColouredCloud then computes all the colours in one pass and builds each point from
 * its coordinates and colour. The same pass supplies the finiteness that becomes is_dense.
 */
#include "RawCloudDecoder.h"

#include <memory>

#include "ElevationRamp.h"
#include "GeneratedPoints.h"

namespace ravlo {

namespace {

constexpr std::size_t headerBytes = 16;
constexpr std::size_t pointBytes = 12;

}  // namespace

DecodeResult<CloudPtr> decodeRawCloud(std::span<const std::uint8_t> payload) {
  // The minimum is tested first because the unsigned subtraction would wrap. 40 bytes hold (40 -
  // 16) / 12 = 2 points.
  if (payload.size() < headerBytes || (payload.size() - headerBytes) % pointBytes != 0) {
    return tl::unexpected(DecodeError::BadSize);
  }
  const std::size_t count = (payload.size() - headerBytes) / pointBytes;
  if (count == 0) {
    return tl::unexpected(DecodeError::NoPoints);
  }
  return heightColouredCloud(payload.subspan(headerBytes));
}

CloudPtr heightColouredCloud(std::span<const std::uint8_t> xyz, RampKernel kernel) {
  const std::size_t count = xyz.size() / pointBytes;
  // One pass colours every point and checks every coordinate; each word is written before the
  // points read it.
  const auto colours = std::make_unique_for_overwrite<std::uint32_t[]>(count);
  const bool finite =
      pointElevationColors(xyz.first(count * pointBytes), std::span(colours.get(), count), kernel);
  CloudPtr cloud = makeCloud();
  GeneratedPoints(count, [&](std::size_t i, Point& p) {
    storePoint(p, xyz.data() + pointBytes * i, colours[i], i + 1 < count);
  }).assignTo(*cloud);
  cloud->width = static_cast<std::uint32_t>(count);
  cloud->height = 1;
  cloud->is_dense = finite;
  return cloud;
}

}  // namespace ravlo
