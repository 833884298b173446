#include "DracoCloudDecoder.h"

#include <cmath>

#include <draco/compression/decode.h>
#include <draco/point_cloud/point_cloud.h>

#include "ElevationRamp.h"

namespace ravlo {

namespace {

constexpr std::size_t headerBytes = 16;

}  // namespace

DecodeResult<CloudPtr> decodeDracoCloud(std::span<const std::uint8_t> payload) {
  if (payload.size() <= headerBytes) {
    return tl::unexpected(DecodeError::BadSize);
  }
  draco::DecoderBuffer buffer;
  buffer.Init(reinterpret_cast<const char*>(payload.data() + headerBytes),
              payload.size() - headerBytes);
  draco::Decoder decoder;
  auto decoded = decoder.DecodePointCloudFromBuffer(&buffer);
  if (!decoded.ok() || !decoded.value()) {
    return tl::unexpected(DecodeError::DracoFailed);
  }
  const std::unique_ptr<draco::PointCloud> source = std::move(decoded).value();
  const draco::PointAttribute* position =
      source->GetNamedAttribute(draco::GeometryAttribute::POSITION);
  if (position == nullptr || position->num_components() < 3) {
    return tl::unexpected(DecodeError::NoPosition);
  }
  const std::uint32_t count = source->num_points();
  if (count == 0) {
    return tl::unexpected(DecodeError::NoPoints);
  }
  CloudPtr cloud = makeCloud();
  cloud->points.reserve(count);
  bool dense = true;
  for (std::uint32_t i = 0; i < count; ++i) {
    const draco::AttributeValueIndex valueIndex = position->mapped_index(draco::PointIndex(i));
    std::array<float, 3> xyz{};
    if (valueIndex.value() >= position->size() ||
        !position->ConvertValue<float>(valueIndex, 3, xyz.data())) {
      return tl::unexpected(DecodeError::DracoFailed);
    }
    dense = dense && std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]);
    const Rgb rgb = elevationColor(xyz[2]);
    cloud->points.emplace_back(xyz[0], xyz[1], xyz[2], rgb.r, rgb.g, rgb.b, std::uint8_t{255});
  }
  cloud->width = static_cast<std::uint32_t>(cloud->points.size());
  cloud->height = 1;
  cloud->is_dense = dense;
  return cloud;
}

}  // namespace ravlo
