/*
 * Turns one composed-frame payload into a pose and a coloured cloud. Both size checks come before
 * the reads that rely on them: the first covers the header, the second the point records. The
 * points are then filled from the records, and the cloud's width, height and density flag are set
 * to match.
 */
#include "ComposeFrameDecoder.h"

#include <array>
#include <cstring>

#include "FiniteFloats.h"
#include "GeneratedPoints.h"
#include "PayloadBytes.h"

namespace ravlo {

namespace {

constexpr std::size_t headerBytes = 70;
constexpr std::size_t pointBytes = 16;
std::uint32_t byteSwapped(std::uint32_t word) {
  return (word >> 24) | ((word >> 8) & 0xff00u) | ((word << 8) & 0xff0000u) | (word << 24);
}

// The wire's fourth, r, g, b bytes are the point's b, g, r, a read backwards.
std::uint32_t composedColour(const std::uint8_t* record) {
  std::uint32_t word = 0;
  // Copied bytewise because a record may start at an unaligned address.
  std::memcpy(&word, record + 12, sizeof word);
  return byteSwapped(word);
}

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
  // Rounds down: M = 40 gives two points and leaves the last 8 bytes unread; M = 0 gives an empty
  // cloud.
  const std::size_t count = cloudBytes / pointBytes;
  const std::span<const std::uint8_t> records = payload.subspan(headerBytes, count * pointBytes);
  GeneratedPoints(count, [&](std::size_t i, Point& p) {
    const std::uint8_t* record = records.data() + pointBytes * i;
    storePoint(p, record, composedColour(record), true);
  }).assignTo(*frame.cloud);
  // The cast loses nothing: M has 32 bits, so count stays below 2^28.
  frame.cloud->width = static_cast<std::uint32_t>(count);
  frame.cloud->height = 1;
  // A single NaN or infinite coordinate clears the flag, which tells PCL filters to check each
  // point.
  frame.cloud->is_dense = allFiniteXyzOf16(records);
  return frame;
}

}  // namespace ravlo
