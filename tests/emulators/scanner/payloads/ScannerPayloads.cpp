/*
 * Serialises points and poses into packed byte vectors. Fields are appended one at a time through
 * append() and appendStamp(), so the padding inside a struct such as Pose never reaches the output
 * and the order of the calls is the wire layout.
 */
#include "ScannerPayloads.h"

#include <bit>
#include <cstring>

namespace veyrun::payloads {

namespace {

static_assert(std::endian::native == std::endian::little, "payloads are written by plain copies");

template <class T>
void append(Bytes& out, T value) {
  // Copies the value as it lies in memory, which is why the assertion above demands a
  // little-endian host.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
  out.insert(out.end(), bytes, bytes + sizeof(T));
}

void appendStamp(Bytes& out, const std::array<std::uint8_t, 8>& stamp) {
  out.insert(out.end(), stamp.begin(), stamp.end());
}

}  // namespace

Bytes rawCloud(std::span<const XyzPoint> points, std::array<std::uint8_t, 16> header) {
  Bytes out(header.begin(), header.end());
  out.reserve(16 + 12 * points.size());
  for (const XyzPoint& p : points) {
    append(out, p.x);
    append(out, p.y);
    append(out, p.z);
  }
  return out;
}

Bytes poses(std::span<const Pose> records) {
  Bytes out;
  out.reserve(40 * records.size());
  for (const Pose& pose : records) {
    append(out, pose.head);
    appendStamp(out, pose.stamp);
    // Narrowing to float keeps the record at 40 bytes: 4 head, 8 stamp, 12 position, 16 tail.
    append(out, static_cast<float>(pose.x));
    append(out, static_cast<float>(pose.y));
    append(out, static_cast<float>(pose.z));
    for (std::uint32_t value : pose.tail) {
      append(out, value);
    }
  }
  return out;
}

Bytes composedFrame(const Pose& pose, std::span<const ColouredPoint> points,
                    std::span<const std::uint8_t> extra,
                    std::optional<std::uint32_t> declaredBytes) {
  Bytes out(2, 0);
  append(out, pose.head);
  appendStamp(out, pose.stamp);
  append(out, pose.x);
  append(out, pose.y);
  append(out, pose.z);
  for (std::uint32_t value : pose.tail) {
    append(out, value);
  }
  // The fields so far take 2 + 4 + 8 + 24 + 16 = 54 bytes; zeros fill up to 66, and the 4-byte
  // size after them completes the 70-byte header.
  out.resize(66, 0);
  // Two points and 3 extra bytes give 35. An override changes only this number, not the bytes that
  // follow.
  const auto cloudBytes = static_cast<std::uint32_t>(16 * points.size() + extra.size());
  append(out, declaredBytes.value_or(cloudBytes));
  for (const ColouredPoint& p : points) {
    append(out, p.x);
    append(out, p.y);
    append(out, p.z);
    out.push_back(p.intensity);
    out.push_back(p.red);
    out.push_back(p.green);
    out.push_back(p.blue);
  }
  out.insert(out.end(), extra.begin(), extra.end());
  return out;
}

Bytes dracoCloud(std::span<const std::uint8_t> encoded, std::array<std::uint8_t, 16> header) {
  Bytes out(header.begin(), header.end());
  out.insert(out.end(), encoded.begin(), encoded.end());
  return out;
}

}  // namespace veyrun::payloads
