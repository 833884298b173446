#include "ElevationRamp.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "FiniteFloats.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define RAVLO_RAMP_AVX2 1
#endif

namespace ravlo {

namespace {

std::uint32_t packedColor(float z) {
  const Rgb rgb = elevationColor(z);
  return std::uint32_t{rgb.b} | std::uint32_t{rgb.g} << 8 | std::uint32_t{rgb.r} << 16 |
         0xff000000u;
}

#if defined(__SSE2__)

// Per stop index, the lanes whose segment starts there (a plain array: std::array drops the
// vector type's alignment attribute).
struct IndexMasks {
  __m128 lane[6];
};

template <std::size_t... k>
[[gnu::always_inline]] inline IndexMasks indexMasks(__m128i i, std::index_sequence<k...>) {
  return {{_mm_castsi128_ps(_mm_cmpeq_epi32(i, _mm_set1_epi32(static_cast<int>(k))))...}};
}

// The stop at index i and the step to the next one, picked per lane by comparing i with each
// index: the same float operands the scalar ramp reads from its tables.
struct StopPick {
  __m128 base = _mm_setzero_ps();
  __m128 step = _mm_setzero_ps();
};

// Unrolled over the six indices so that every stop is a constant of the code; a zero stop or
// step adds nothing and costs nothing.
template <const std::array<float, 6>& stops, std::size_t... k>
[[gnu::always_inline]] inline StopPick pickStop(const IndexMasks& isIndex,
                                                std::index_sequence<k...>) {
  StopPick pick;
  (
      [&] {
        constexpr float base = stops[k];
        constexpr float step = stops[k < 5 ? k + 1 : 5] - stops[k];
        if constexpr (base != 0.0f) {
          pick.base = _mm_or_ps(pick.base, _mm_and_ps(isIndex.lane[k], _mm_set1_ps(base)));
        }
        if constexpr (step != 0.0f) {
          pick.step = _mm_or_ps(pick.step, _mm_and_ps(isIndex.lane[k], _mm_set1_ps(step)));
        }
      }(),
      ...);
  return pick;
}

template <const std::array<float, 6>& stops>
[[gnu::always_inline]] inline __m128i channel(const IndexMasks& isIndex, __m128 f) {
  const StopPick pick = pickStop<stops>(isIndex, std::make_index_sequence<6>{});
  return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(pick.step, f), pick.base));
}

// Four heights: max/min keep the scalar comparisons' NaN rule (the second operand wins).
[[gnu::always_inline]] inline __m128i packedColors(__m128 z) {
  __m128 c = _mm_max_ps(z, _mm_set1_ps(-2.0f));
  c = _mm_min_ps(c, _mm_set1_ps(20.0f));
  const __m128 t = _mm_div_ps(_mm_add_ps(c, _mm_set1_ps(2.0f)), _mm_set1_ps(22.0f));
  const __m128 s = _mm_mul_ps(_mm_set1_ps(5.0f), t);
  const __m128i i = _mm_cvttps_epi32(s);
  const __m128 f = _mm_sub_ps(s, _mm_cvtepi32_ps(i));
  const IndexMasks isIndex = indexMasks(i, std::make_index_sequence<6>{});
  const __m128i r = channel<ramp::red>(isIndex, f);
  const __m128i g = channel<ramp::green>(isIndex, f);
  const __m128i b = channel<ramp::blue>(isIndex, f);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
  return _mm_or_si128(_mm_or_si128(b, _mm_slli_epi32(g, 8)),
                      _mm_or_si128(_mm_slli_epi32(r, 16), alpha));
}

#endif

#if defined(RAVLO_RAMP_AVX2)

// Eight lanes, for processors with AVX2 (checked once, see availableKernels). Only AVX2 is
// enabled here, not FMA: a fused multiply-add would round the blend once where the scalar ramp
// rounds twice.
#define RAVLO_AVX2 [[gnu::target("avx2"), gnu::always_inline]] inline

namespace lanes8 {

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
// Whole objects of their own: clang 14 takes no member of one as a template argument.
inline constexpr std::array<int, 8> segmentShifts = segments.shift;
inline constexpr std::array<std::uint32_t, 8> segmentFixed = segments.fixed;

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
  const __m256i shift = _mm256_permutevar8x32_epi32(intTable<segmentShifts>(), i);
  const __m256i fixed = _mm256_permutevar8x32_epi32(intTable<segmentFixed>(), i);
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

}  // namespace lanes8

[[gnu::target("avx2")]] std::size_t elevationColorsAvx2(std::span<const float> heights,
                                                        std::uint32_t* packed) {
  std::size_t i = 0;
  for (; i + 8 <= heights.size(); i += 8) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(packed + i),
                        lanes8::packedColors(_mm256_loadu_ps(heights.data() + i)));
  }
  return i;
}

// Whole groups of eight points; returns the points done and clears `finite` when one of their
// coordinates is not.
[[gnu::target("avx2")]] std::size_t pointColorsAvx2(const std::uint8_t* xyz, std::size_t count,
                                                    std::uint32_t* packed, bool& finite) {
  __m256i largest = _mm256_setzero_si256();
  std::size_t k = 0;
  for (; k + 8 <= count; k += 8) {
    const lanes8::PointGroup group = lanes8::loadGroup(xyz + 12 * k);
    largest = lanes8::largestExponents(largest, group);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(packed + k),
                        lanes8::packedColors(lanes8::heights(group)));
  }
  finite = finite && lanes8::allFinite(largest);
  return k;
}

bool hasAvx2() {
  return __builtin_cpu_supports("avx2") != 0;
}

#endif

struct KernelList {
  std::array<RampKernel, 3> kernels{};
  std::size_t size = 0;
};

KernelList availableKernels() {
  KernelList list;
  list.kernels[list.size++] = RampKernel::scalar;
#if defined(__SSE2__)
  list.kernels[list.size++] = RampKernel::sse2;
#endif
#if defined(RAVLO_RAMP_AVX2)
  if (hasAvx2()) {
    list.kernels[list.size++] = RampKernel::avx2;
  }
#endif
  return list;
}

const KernelList& kernelList() {
  static const KernelList list = availableKernels();
  return list;
}

// Whole registers of `kernel`; returns the heights done.
std::size_t elevationColorsWide(std::span<const float> heights, std::uint32_t* packed,
                                RampKernel kernel) {
  std::size_t i = 0;
  switch (kernel) {
    case RampKernel::scalar:
      break;
    case RampKernel::sse2:
#if defined(__SSE2__)
      for (; i + 4 <= heights.size(); i += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(packed + i),
                         packedColors(_mm_loadu_ps(heights.data() + i)));
      }
#endif
      break;
    case RampKernel::avx2:
#if defined(RAVLO_RAMP_AVX2)
      i = elevationColorsAvx2(heights, packed);
#endif
      break;
  }
  return i;
}

}  // namespace

std::span<const RampKernel> rampKernels() {
  const KernelList& list = kernelList();
  return std::span(list.kernels.data(), list.size);
}

RampKernel fastestRampKernel() {
  const KernelList& list = kernelList();
  return list.kernels[list.size - 1];
}

void elevationColors(std::span<const float> heights, std::span<std::uint32_t> packed,
                     RampKernel kernel) {
  for (std::size_t i = elevationColorsWide(heights, packed.data(), kernel); i < heights.size();
       ++i) {
    packed[i] = packedColor(heights[i]);
  }
}

bool pointElevationColors(std::span<const std::uint8_t> xyz, std::span<std::uint32_t> packed,
                          RampKernel kernel) {
  constexpr std::size_t pointBytes = 12;
  const std::size_t count = xyz.size() / pointBytes;
  bool finite = true;
  std::size_t k = 0;
#if defined(RAVLO_RAMP_AVX2)
  if (kernel == RampKernel::avx2) {
    k = pointColorsAvx2(xyz.data(), count, packed.data(), finite);
  }
#endif
  // The rest a short run of heights at a time, gathered where they stay in L1.
  constexpr std::size_t run = 512;
  std::array<float, run> heights{};
  while (k < count) {
    const std::size_t n = std::min(run, count - k);
    for (std::size_t i = 0; i < n; ++i) {
      std::memcpy(&heights[i], xyz.data() + pointBytes * (k + i) + 8, sizeof(float));
    }
    elevationColors(std::span(heights.data(), n), packed.subspan(k, n), kernel);
    finite = finite && allFinite(xyz.subspan(pointBytes * k, pointBytes * n));
    k += n;
  }
  return finite;
}

}  // namespace ravlo
