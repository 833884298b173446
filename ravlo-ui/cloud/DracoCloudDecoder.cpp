#include "DracoCloudDecoder.h"

#include <cmath>
#include <optional>

#include <draco/compression/config/compression_shared.h>
#include <draco/compression/decode.h>
#include <draco/compression/point_cloud/point_cloud_decoder.h>
#include <draco/metadata/geometry_metadata.h>
#include <draco/metadata/metadata_decoder.h>
#include <draco/point_cloud/point_cloud.h>

#include "ElevationRamp.h"
#include "RawCloudDecoder.h"

namespace ravlo {

namespace {

constexpr std::size_t headerBytes = 16;

// The point count a Draco point cloud declares, read the way Draco's decoder reads it: the
// header, the metadata when the flags announce it, then the count. None for anything else.
std::optional<std::uint32_t> declaredPointCount(draco::DecoderBuffer buffer) {
  draco::DracoHeader header{};
  if (!draco::PointCloudDecoder::DecodeHeader(&buffer, &header).ok() ||
      header.encoder_type != draco::POINT_CLOUD) {
    return std::nullopt;
  }
  const std::uint16_t version = DRACO_BITSTREAM_VERSION(header.version_major, header.version_minor);
  // Before 2.3 a k-d tree cloud carries counts of its own that Draco trusts: a few hundred
  // bytes can ask for tens of gigabytes.
  if (header.encoder_method == draco::POINT_CLOUD_KD_TREE_ENCODING &&
      version < DRACO_BITSTREAM_VERSION(2, 3)) {
    return std::nullopt;
  }
  buffer.set_bitstream_version(version);
  if (version >= DRACO_BITSTREAM_VERSION(1, 3) && (header.flags & METADATA_FLAG_MASK) != 0) {
    draco::MetadataDecoder metadataDecoder;
    draco::GeometryMetadata metadata;
    if (!metadataDecoder.DecodeGeometryMetadata(&buffer, &metadata)) {
      return std::nullopt;
    }
  }
  std::int32_t points = 0;
  if (!buffer.Decode(&points) || points < 0) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(points);
}

}  // namespace

DecodeResult<CloudPtr> decodeDracoCloud(std::span<const std::uint8_t> payload,
                                        const DracoLimits& limits) {
  if (payload.size() <= headerBytes) {
    return tl::unexpected(DecodeError::BadSize);
  }
  draco::DecoderBuffer buffer;
  buffer.Init(reinterpret_cast<const char*>(payload.data() + headerBytes),
              payload.size() - headerBytes);
  const std::optional<std::uint32_t> declared = declaredPointCount(buffer);
  if (!declared) {
    return tl::unexpected(DecodeError::DracoFailed);
  }
  const std::uint64_t capacity =
      std::uint64_t{limits.maxPointsPerByte} * (payload.size() - headerBytes);
  if (*declared > limits.maxPoints || *declared > capacity) {
    return tl::unexpected(DecodeError::TooManyPoints);
  }
  draco::Decoder decoder;
  auto decoded = decoder.DecodePointCloudFromBuffer(&buffer);
  if (!decoded.ok() || !decoded.value()) {
    return tl::unexpected(DecodeError::DracoFailed);
  }
  const std::unique_ptr<draco::PointCloud> source = std::move(decoded).value();
  const draco::PointAttribute* position =
      source->GetNamedAttribute(draco::GeometryAttribute::POSITION);
  // Draco converts a bool attribute by loading its bytes as bool, which any byte but 0 or 1
  // makes undefined; and true or false is no coordinate.
  if (position == nullptr || position->num_components() < 3 ||
      position->data_type() == draco::DT_BOOL) {
    return tl::unexpected(DecodeError::NoPosition);
  }
  const std::uint32_t count = source->num_points();
  if (count == 0) {
    return tl::unexpected(DecodeError::NoPoints);
  }
  // Draco's usual decoded layout: the positions are already the raw payload's float triples.
  if (position->data_type() == draco::DT_FLOAT32 && position->num_components() == 3 &&
      position->byte_stride() == 12 && position->is_mapping_identity() &&
      position->size() >= count &&
      position->buffer()->data_size() >= position->byte_offset() + std::size_t{count} * 12) {
    const auto* first = position->GetAddress(draco::AttributeValueIndex(0));
    return heightColouredCloud(std::span(first, std::size_t{count} * 12));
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
