#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pcl::ovio {

namespace detail {

template <std::size_t bytes>
void copyStrided(const std::uint8_t* from, std::size_t fromStride, std::uint8_t* to,
                 std::size_t toStride, std::uint64_t points) {
  for (std::uint64_t p = 0; p < points; ++p) {
    std::memcpy(to + p * toStride, from + p * fromStride, bytes);
  }
}

}  // namespace detail

// Copies points elements of bytes each from a stride of fromStride to a stride of toStride. The
// element sizes of PCD fields get fixed-size copies, which the compiler turns into plain moves.
inline void copyStrided(const std::uint8_t* from, std::size_t fromStride, std::uint8_t* to,
                        std::size_t toStride, std::size_t bytes, std::uint64_t points) {
  switch (bytes) {
    case 1:
      return detail::copyStrided<1>(from, fromStride, to, toStride, points);
    case 2:
      return detail::copyStrided<2>(from, fromStride, to, toStride, points);
    case 4:
      return detail::copyStrided<4>(from, fromStride, to, toStride, points);
    case 8:
      return detail::copyStrided<8>(from, fromStride, to, toStride, points);
    case 12:
      return detail::copyStrided<12>(from, fromStride, to, toStride, points);
    default:
      for (std::uint64_t p = 0; p < points; ++p) {
        std::memcpy(to + p * toStride, from + p * fromStride, bytes);
      }
  }
}

}  // namespace pcl::ovio
