#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <pcl/PCLPointField.h>

namespace pcl::ovio {

// The field type codes of PCLPointField; 255 marks a type the header does not name.
inline constexpr std::uint8_t unknownFieldType = 255;

// Bytes of one element of a field type: 1, 2, 4 or 8, and 0 for an unknown code.
[[nodiscard]] std::uint32_t elementSize(std::uint8_t type);

// The header letter of a field type: I, U, F, B, or ? for an unknown code.
[[nodiscard]] char typeLetter(std::uint8_t type);

// The type code a header gives by SIZE and the first TYPE character (either case); any pair that
// names no type gives unknownFieldType.
[[nodiscard]] std::uint8_t typeFromHeader(std::int64_t size, char letter);

[[nodiscard]] bool isPaddingField(const pcl::PCLPointField& field);

// One field's plane of a binary_compressed block: where the field lies in a point and how many
// bytes of each point it holds.
struct FieldPlane {
  std::uint32_t offset = 0;
  std::uint32_t bytesPerPoint = 0;
};

// The planes of the fields that are not padding, in field order.
[[nodiscard]] std::vector<FieldPlane> planesOf(const std::vector<pcl::PCLPointField>& fields);

// The name of the first field whose elements reach past the end of a point of pointStep bytes, if
// any. Readers and writers check this before touching a field, so a corrupted header can never make
// them address bytes outside the point.
[[nodiscard]] std::optional<std::string> fieldOutsidePoint(
    const std::vector<pcl::PCLPointField>& fields, std::uint32_t pointStep);

}  // namespace pcl::ovio
