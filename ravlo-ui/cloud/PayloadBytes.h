#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

namespace ravlo {

static_assert(std::endian::native == std::endian::little,
              "payloads are little-endian and read by plain copies");

// Reads a little-endian value at offset; the caller has checked the bounds.
template <class T>
[[nodiscard]] T readLe(std::span<const std::uint8_t> bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

}  // namespace ravlo
