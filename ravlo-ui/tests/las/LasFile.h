/*
 * Reads a LAS file back from its raw bytes, so that tests need not trust the code that wrote it,
 * and builds simple clouds to record. readLas picks the header fields by offset through field,
 * then cuts what follows the 227-byte header into 28-byte records. The header's count and the
 * records found are kept apart, because a file may hold records that its header does not count
 * yet.
 */
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "cloud/CloudTypes.h"

namespace ravlo::testing {

// The fields of a LAS 1.2 file that the recorder sets, read back from its bytes.
struct LasFile {
  std::string signature;
  int major = 0;
  int minor = 0;
  std::uint16_t headerSize = 0;
  std::uint32_t pointOffset = 0;
  std::uint32_t vlrCount = 0;
  // Starts at -1 because 0 is a valid point format.
  int format = -1;
  std::uint16_t recordLength = 0;
  std::uint32_t count = 0;
  std::array<std::uint32_t, 5> byReturn{};
  std::array<double, 3> scale{};
  std::array<double, 3> offset{};
  std::array<double, 3> max{};
  std::array<double, 3> min{};
  std::uintmax_t fileSize = 0;
  std::vector<std::array<std::uint8_t, 28>> records;

  // The scaled X, Y, Z of record i.
  [[nodiscard]] std::array<std::int32_t, 3> xyz(std::size_t i) const {
    std::array<std::int32_t, 3> out{};
    // X, Y and Z fill the first 12 bytes of a record; i must be below records.size().
    std::memcpy(out.data(), records[i].data(), 12);
    return out;
  }
};

template <class T>
T field(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  T value{};
  // Copied because offsets such as 107 are not aligned for T. The caller must ensure that offset +
  // sizeof(T) stays within bytes.
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

inline std::optional<LasFile> readLas(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  // The last header field read below, min[2], ends at 187 + 32 + 8 = 227, so this one check covers
  // all the header reads.
  if (bytes.size() < 227) {
    return std::nullopt;
  }
  LasFile f;
  f.signature.assign(bytes.begin(), bytes.begin() + 4);
  f.major = bytes[24];
  f.minor = bytes[25];
  f.headerSize = field<std::uint16_t>(bytes, 94);
  f.pointOffset = field<std::uint32_t>(bytes, 96);
  f.vlrCount = field<std::uint32_t>(bytes, 100);
  f.format = bytes[104];
  f.recordLength = field<std::uint16_t>(bytes, 105);
  f.count = field<std::uint32_t>(bytes, 107);
  for (std::size_t i = 0; i < 5; ++i) {
    f.byReturn[i] = field<std::uint32_t>(bytes, 111 + 4 * i);
  }
  for (std::size_t a = 0; a < 3; ++a) {
    f.scale[a] = field<double>(bytes, 131 + 8 * a);
    f.offset[a] = field<double>(bytes, 155 + 8 * a);
    // The bounds are stored as a max and min pair per axis, hence steps of 16 rather than 8.
    f.max[a] = field<double>(bytes, 179 + 16 * a);
    f.min[a] = field<double>(bytes, 187 + 16 * a);
  }
  f.fileSize = bytes.size();
  // Goes by the length of the file, not by count, and leaves out a torn record at the end.
  for (std::size_t at = 227; at + 28 <= bytes.size(); at += 28) {
    std::array<std::uint8_t, 28> record{};
    std::memcpy(record.data(), bytes.data() + at, 28);
    f.records.push_back(record);
  }
  return f;
}

// n points on a line from start in steps of step on every axis.
inline CloudPtr lineCloud(std::size_t n, float start, float step) {
  CloudPtr cloud = makeCloud();
  for (std::size_t i = 0; i < n; ++i) {
    // Computed from i instead of summed up, so a test can work out the same float for any index.
    const float v = start + step * static_cast<float>(i);
    Point p;
    p.x = v;
    p.y = -v;
    p.z = v * 0.5f;
    p.rgba = 0xFF336699u;
    cloud->points.push_back(p);
  }
  cloud->width = static_cast<std::uint32_t>(n);
  cloud->height = 1;
  return cloud;
}

}  // namespace ravlo::testing
