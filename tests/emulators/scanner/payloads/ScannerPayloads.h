#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Builders of the four payloads a scanner pushes to the viewer, byte for byte as on the
// wire (little-endian). Plain C++ so that Qt-free tests can use them too.
namespace veyrun::payloads {

using Bytes = std::vector<std::uint8_t>;

struct XyzPoint {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// A composed frame's point with its colour bytes.
struct ColouredPoint {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  std::uint8_t intensity = 0;  // the fourth colour byte
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

struct Pose {
  std::uint32_t head = 0;
  std::array<std::uint8_t, 8> stamp{};
  double x = 0.0;  // float32 in a pose payload, float64 in a composed frame
  double y = 0.0;
  double z = 0.0;
  std::array<std::uint32_t, 4> tail{};
};

// 16 header bytes then x, y, z float32 per point.
[[nodiscard]] Bytes rawCloud(std::span<const XyzPoint> points,
                             std::array<std::uint8_t, 16> header = {});
// 40-byte records back to back.
[[nodiscard]] Bytes poses(std::span<const Pose> records);
// 70-byte header with the pose and M, then the points and any extra bytes. declaredBytes
// overrides M (for frames whose size does not match).
[[nodiscard]] Bytes composedFrame(const Pose& pose, std::span<const ColouredPoint> points,
                                  std::span<const std::uint8_t> extra = {},
                                  std::optional<std::uint32_t> declaredBytes = std::nullopt);
// 16 header bytes then an encoded Draco point cloud as made by draco_encoder.
[[nodiscard]] Bytes dracoCloud(std::span<const std::uint8_t> encoded,
                               std::array<std::uint8_t, 16> header = {});

}  // namespace veyrun::payloads
