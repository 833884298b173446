#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "CloudTypes.h"

namespace ravlo {

// Writes x, y, z from 12 little-endian float bytes, w = 1, the packed colour and zero padding.
// `sixteenReadable`: the four bytes after the coordinates may be read too, which lets the point
// go out as two whole-register stores.
inline void storePoint(Point& out, const std::uint8_t* xyz, std::uint32_t rgba,
                       bool sixteenReadable) {
#if defined(__SSE2__)
  __m128 lanes;
  if (sixteenReadable) {
    lanes = _mm_loadu_ps(reinterpret_cast<const float*>(xyz));
  } else {
    alignas(16) float copy[4] = {};
    std::memcpy(copy, xyz, 12);
    lanes = _mm_load_ps(copy);
  }
  const __m128 xyzOnly = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
  lanes = _mm_or_ps(_mm_and_ps(lanes, xyzOnly), _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f));
  _mm_store_ps(out.data, lanes);
  _mm_store_si128(reinterpret_cast<__m128i*>(reinterpret_cast<unsigned char*>(&out) + 16),
                  _mm_cvtsi32_si128(static_cast<int>(rgba)));
#else
  (void)sixteenReadable;
  std::memcpy(out.data, xyz, 12);
  out.data[3] = 1.0f;
  out.rgba = rgba;
#endif
}

// A range of `count` points that `make(i, point)` fills on reading. Handing it to
// `points.assign` sizes the cloud once and builds every point straight from its source: no
// default-constructed points written twice, no capacity check per point.
template <class Make>
class GeneratedPoints {
 public:
  class Iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Point;
    using difference_type = std::ptrdiff_t;
    using pointer = const Point*;
    using reference = const Point&;

    Iterator() = default;
    Iterator(const Make* make, std::size_t index) : make(make), index(index) {}
    // Filled in place and copied out whole: the copy reads what was just stored at its size.
    const Point& operator*() const {
      (*make)(index, scratch);
      return scratch;
    }
    Iterator& operator++() {
      ++index;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++index;
      return before;
    }
    Iterator& operator--() {
      --index;
      return *this;
    }
    Iterator& operator+=(difference_type step) {
      index = static_cast<std::size_t>(static_cast<difference_type>(index) + step);
      return *this;
    }
    bool operator==(const Iterator& other) const { return index == other.index; }
    bool operator<(const Iterator& other) const { return index < other.index; }
    // The library sizes the cloud from this once instead of walking the range.
    difference_type operator-(const Iterator& other) const {
      return static_cast<difference_type>(index) - static_cast<difference_type>(other.index);
    }

   private:
    const Make* make = nullptr;
    std::size_t index = 0;
    mutable Point scratch;
  };

  GeneratedPoints(std::size_t count, Make make) : count(count), make(std::move(make)) {}
  Iterator begin() const { return {&make, 0}; }
  Iterator end() const { return {&make, count}; }

  // Replaces the cloud's points with this range's.
  void assignTo(Cloud& cloud) const { cloud.points.assign(begin(), end()); }

 private:
  std::size_t count;
  Make make;
};

}  // namespace ravlo
