/*
 * Checks a payload's size against the layout of its kind; of the contents it reads only a composed
 * frame's announced cloud size.
 */
#include "slam/src/protocol/PayloadShape.h"

#include <cstdint>

namespace veyrun {

namespace {

constexpr qsizetype cloudHeaderBytes = 16;
constexpr qsizetype rawPointBytes = 12;
constexpr qsizetype poseRecordBytes = 40;
constexpr qsizetype frameHeaderBytes = 70;
constexpr qsizetype frameCloudSizeAt = 66;

std::uint32_t littleEndian32(QByteArrayView bytes, qsizetype at) {
  std::uint32_t value = 0;
  // Starts with the highest byte: 2C 01 00 00 gives 0x012C, or 300.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

}  // namespace

bool hasPayloadShape(SlamDataType type, QByteArrayView payload) {
  const qsizetype size = payload.size();
  switch (type) {
    case SlamDataType::pointCloud:
      // Sizes 28 and 40 pass with one and two points; 30 leaves a remainder of 2.
      return size >= cloudHeaderBytes + rawPointBytes &&
             (size - cloudHeaderBytes) % rawPointBytes == 0;
    case SlamDataType::pointCloudCompressed:
      return size > cloudHeaderBytes;
    case SlamDataType::pose:
      return size >= poseRecordBytes && size % poseRecordBytes == 0;
    case SlamDataType::frameData:
      // The size check comes first, as the read takes bytes 66 to 69.
      return size >= frameHeaderBytes &&
             std::uint64_t(size) ==
                 std::uint64_t(frameHeaderBytes) + littleEndian32(payload, frameCloudSizeAt);
    case SlamDataType::json:
      return true;
  }
  return false;
}

}  // namespace veyrun
