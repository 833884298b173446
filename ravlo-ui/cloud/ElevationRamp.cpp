#include "ElevationRamp.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "ElevationRampAvx2.h"
#include "FiniteFloats.h"

#if defined(__SSE2__)
#include <emmintrin.h>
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
  constexpr std::size_t run = 64;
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
