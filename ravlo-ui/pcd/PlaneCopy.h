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

// Splits points of pointStep bytes into planes, one after another in `to`: plane i holds
// field i's bytes of every point. The points go by in blocks small enough to stay in the cache
// while every plane takes its part of them, so the cloud is read from memory once instead of
// once per plane.
template <class Plane>
void splitIntoPlanes(const std::uint8_t* points, std::size_t pointStep, const Plane* planes,
                     std::size_t planeCount, std::uint64_t count, std::uint8_t* to) {
  constexpr std::uint64_t blockPoints = 2048;
  for (std::uint64_t first = 0; first < count; first += blockPoints) {
    const std::uint64_t block = count - first < blockPoints ? count - first : blockPoints;
    std::uint8_t* plane = to;
    for (std::size_t i = 0; i < planeCount; ++i) {
      copyStrided(points + first * pointStep + planes[i].offset, pointStep,
                  plane + first * planes[i].bytesPerPoint, planes[i].bytesPerPoint,
                  planes[i].bytesPerPoint, block);
      plane += std::uint64_t{planes[i].bytesPerPoint} * count;
    }
  }
}

}  // namespace pcl::ovio
