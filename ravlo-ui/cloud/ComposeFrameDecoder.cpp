#include "ComposeFrameDecoder.h"

#include <cmath>
#include <cstring>

#include "PayloadBytes.h"

namespace ravlo {

namespace {

constexpr std::size_t headerBytes = 70;
constexpr std::size_t pointBytes = 16;

PoseRecord poseFromHeader(std::span<const std::uint8_t> payload) {
  PoseRecord pose;
  pose.head = readLe<std::uint32_t>(payload, 2);
  std::memcpy(pose.stamp.data(), payload.data() + 6, pose.stamp.size());
  pose.x = static_cast<float>(readLe<double>(payload, 14));
  pose.y = static_cast<float>(readLe<double>(payload, 22));
  pose.z = static_cast<float>(readLe<double>(payload, 30));
  for (std::size_t i = 0; i < pose.tail.size(); ++i) {
    pose.tail[i] = readLe<std::uint32_t>(payload, 38 + 4 * i);
  }
  return pose;
}

}  // namespace

DecodeResult<ComposeFrame> decodeComposeFrame(std::span<const std::uint8_t> payload) {
  if (payload.size() < headerBytes) {
    return tl::unexpected(DecodeError::BadSize);
  }
  // 64-bit sum: a huge M must not wrap around to the payload size.
  const std::uint64_t cloudBytes = readLe<std::uint32_t>(payload, 66);
  if (headerBytes + cloudBytes != payload.size()) {
    return tl::unexpected(DecodeError::BadSize);
  }
  ComposeFrame frame{poseFromHeader(payload), makeCloud()};
  const std::size_t count = cloudBytes / pointBytes;
  frame.cloud->points.reserve(count);
  bool dense = true;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = headerBytes + pointBytes * i;
    const float x = readLe<float>(payload, at);
    const float y = readLe<float>(payload, at + 4);
    const float z = readLe<float>(payload, at + 8);
    dense = dense && std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
    const std::uint8_t fourth = payload[at + 12];
    frame.cloud->points.emplace_back(x, y, z, payload[at + 13], payload[at + 14], payload[at + 15],
                                     fourth);
  }
  frame.cloud->width = static_cast<std::uint32_t>(frame.cloud->points.size());
  frame.cloud->height = 1;
  frame.cloud->is_dense = dense;
  return frame;
}

}  // namespace ravlo
