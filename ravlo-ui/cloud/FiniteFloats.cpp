/*
 * Finds NaN and infinity in raw float bytes by their bits: a float32 is non-finite exactly when
 * its eight exponent bits are all set, so no floating-point comparison is needed.
 */
#include "FiniteFloats.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ravlo {

namespace {

// 1.0f is 0x3f800000 and passes; infinity is 0x7f800000 and fails, as does NaN, whatever its sign
// and fraction bits.
constexpr std::uint32_t floatExponentBits = 0x7f800000u;

}  // namespace

bool allFinite(std::span<const std::uint8_t> bytes) {
  std::size_t at = 0;
  // Whole registers first, with one test at the end: a cloud is finite nearly always.
#if defined(__SSE2__)
  const __m128i exponent = _mm_set1_epi32(static_cast<int>(floatExponentBits));
  __m128i nonFinite = _mm_setzero_si128();
  for (; at + 16 <= bytes.size(); at += 16) {
    const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at));
    nonFinite = _mm_or_si128(nonFinite, _mm_cmpeq_epi32(_mm_and_si128(words, exponent), exponent));
  }
  if (_mm_movemask_epi8(nonFinite) != 0) {
    return false;
  }
#endif
  // Takes the last one to three floats after the registers, or the whole run without SSE2. The
  // copy through memcpy allows any alignment.
  for (; at + 4 <= bytes.size(); at += 4) {
    std::uint32_t word = 0;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    if ((word & floatExponentBits) == floatExponentBits) {
      return false;
    }
  }
  return true;
}

bool allFiniteXyzOf16(std::span<const std::uint8_t> records) {
  std::size_t at = 0;
#if defined(__SSE2__)
  const __m128i exponent = _mm_set1_epi32(static_cast<int>(floatExponentBits));
  // The zero in the fourth lane makes its masked word 0, which cannot equal the exponent pattern,
  // so a record's last four bytes have no say.
  const __m128i xyzExponent =
      _mm_setr_epi32(static_cast<int>(floatExponentBits), static_cast<int>(floatExponentBits),
                     static_cast<int>(floatExponentBits), 0);
  __m128i nonFinite = _mm_setzero_si128();
  for (; at + 16 <= records.size(); at += 16) {
    const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(records.data() + at));
    nonFinite =
        _mm_or_si128(nonFinite, _mm_cmpeq_epi32(_mm_and_si128(words, xyzExponent), exponent));
  }
  return _mm_movemask_epi8(nonFinite) == 0;
#else
  for (; at + 16 <= records.size(); at += 16) {
    if (!allFinite(records.subspan(at, 12))) {
      return false;
    }
  }
  return true;
#endif
}

}  // namespace ravlo
