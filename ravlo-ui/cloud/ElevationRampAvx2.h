#pragma once

// Eight-lane helpers of the elevation ramp for processors with AVX2, for the code that colours
// points; callers check the processor first (rampKernels()).

#if defined(__x86_64__) && defined(__GNUC__)

#include <immintrin.h>

#include <array>
#include <cstdint>

#include "ElevationRamp.h"

#define RAVLO_RAMP_AVX2 1

// Only AVX2 is enabled here, not FMA: a fused multiply-add would round the blend once where
// the scalar ramp rounds twice.
#define RAVLO_AVX2 [[gnu::target("avx2"), gnu::always_inline]] inline

namespace ravlo::lanes8 {

// Between two neighbouring stops only one channel changes (none past the last stop): per
// segment, that channel's stop, step and place in the packed word, and the packed word of the
// channels that stay (with alpha). The blend is then worked out once per height, not three
// times; a channel that stays equals its stop exactly, as 0 * f + stop does in the scalar ramp.
struct SegmentTables {
  std::array<float, 8> base{};
  std::array<float, 8> step{};
  std::array<int, 8> shift{};
  std::array<std::uint32_t, 8> fixed{};
  bool oneChannelEach = true;
};

constexpr SegmentTables segmentTables() {
  struct Channel {
    const std::array<float, 6>* stops;
    int shift;
  };
  constexpr std::array<Channel, 3> channels{
      {{&ramp::red, 16}, {&ramp::green, 8}, {&ramp::blue, 0}}};
  SegmentTables tables;
  for (std::size_t k = 0; k < 6; ++k) {
    const std::size_t j = k < 5 ? k + 1 : 5;
    int changing = 0;
    std::uint32_t fixed = 0xff000000u;
    for (const Channel& channel : channels) {
      const std::array<float, 6>& stops = *channel.stops;
      if (stops[j] != stops[k]) {
        ++changing;
        tables.base[k] = stops[k];
        tables.step[k] = stops[j] - stops[k];
        tables.shift[k] = channel.shift;
      } else {
        fixed |= static_cast<std::uint32_t>(stops[k]) << channel.shift;
      }
    }
    tables.fixed[k] = fixed;
    tables.oneChannelEach = tables.oneChannelEach && changing <= 1;
  }
  return tables;
}

inline constexpr SegmentTables segments = segmentTables();
static_assert(segments.oneChannelEach, "the eight-lane ramp blends one channel per segment");

template <const auto& table>
RAVLO_AVX2 __m256i intTable() {
  return _mm256_setr_epi32(static_cast<int>(table[0]), static_cast<int>(table[1]),
                           static_cast<int>(table[2]), static_cast<int>(table[3]),
                           static_cast<int>(table[4]), static_cast<int>(table[5]),
                           static_cast<int>(table[6]), static_cast<int>(table[7]));
}

// Eight heights: max/min keep the scalar comparisons' NaN rule (the second operand wins).
RAVLO_AVX2 __m256i packedColors(__m256 z) {
  __m256 c = _mm256_max_ps(z, _mm256_set1_ps(-2.0f));
  c = _mm256_min_ps(c, _mm256_set1_ps(20.0f));
  const __m256 t = _mm256_div_ps(_mm256_add_ps(c, _mm256_set1_ps(2.0f)), _mm256_set1_ps(22.0f));
  const __m256 s = _mm256_mul_ps(_mm256_set1_ps(5.0f), t);
  const __m256i i = _mm256_cvttps_epi32(s);
  const __m256 f = _mm256_sub_ps(s, _mm256_cvtepi32_ps(i));
  const __m256 base = _mm256_permutevar8x32_ps(_mm256_loadu_ps(segments.base.data()), i);
  const __m256 step = _mm256_permutevar8x32_ps(_mm256_loadu_ps(segments.step.data()), i);
  const __m256i value = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(step, f), base));
  const __m256i shift = _mm256_permutevar8x32_epi32(intTable<segments.shift>(), i);
  const __m256i fixed = _mm256_permutevar8x32_epi32(intTable<segments.fixed>(), i);
  return _mm256_or_si256(fixed, _mm256_sllv_epi32(value, shift));
}

// Eight points' x, y, z (96 bytes, three registers).
struct PointGroup {
  __m256 r0;
  __m256 r1;
  __m256 r2;
};

RAVLO_AVX2 PointGroup loadGroup(const std::uint8_t* xyz) {
  const auto* at = reinterpret_cast<const float*>(xyz);
  return {_mm256_loadu_ps(at), _mm256_loadu_ps(at + 8), _mm256_loadu_ps(at + 16)};
}

// z of point k is float 3k + 2: lanes 0-1 come from the first register, 2-4 from the second,
// 5-7 from the third, all with the same lane picks.
RAVLO_AVX2 __m256 heights(const PointGroup& group) {
  const __m256i zLanes = _mm256_setr_epi32(2, 5, 0, 3, 6, 1, 4, 7);
  return _mm256_blend_ps(_mm256_blend_ps(_mm256_permutevar8x32_ps(group.r0, zLanes),
                                         _mm256_permutevar8x32_ps(group.r1, zLanes), 0b00011100),
                         _mm256_permutevar8x32_ps(group.r2, zLanes), 0b11100000);
}

// The exponent bits of each lane: all set (their largest value) for NaN and infinity.
RAVLO_AVX2 __m256i exponentOf(__m256 r) {
  return _mm256_and_si256(_mm256_castps_si256(r), _mm256_set1_epi32(0x7f800000));
}

// The largest exponent fields per lane, `largest` and the group's.
RAVLO_AVX2 __m256i largestExponents(__m256i largest, const PointGroup& group) {
  largest = _mm256_max_epu32(largest, _mm256_max_epu32(exponentOf(group.r0), exponentOf(group.r1)));
  return _mm256_max_epu32(largest, exponentOf(group.r2));
}

// True when no lane of largestExponents reached NaN or infinity.
RAVLO_AVX2 bool allFinite(__m256i largest) {
  const __m256i nonFinite = _mm256_cmpeq_epi32(largest, _mm256_set1_epi32(0x7f800000));
  return _mm256_testz_si256(nonFinite, nonFinite) != 0;
}

}  // namespace ravlo::lanes8

#endif
