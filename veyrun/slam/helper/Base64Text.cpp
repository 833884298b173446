#include "slam/helper/Base64Text.h"

#include <array>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace veyrun {
namespace {

// Set in every entry of a character outside the alphabet; no valid quad reaches it.
constexpr std::uint32_t notInAlphabet = 1u << 24;

constexpr int sextet(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// One table per position in a quad, its six bits already shifted into place, so a quad is
// four loads and three ORs, and one test finds any bad character among them.
using QuadTable = std::array<std::uint32_t, 256>;

constexpr QuadTable tableFor(int shift) {
  QuadTable table{};
  for (int c = 0; c < 256; ++c) {
    const int value = sextet(static_cast<unsigned char>(c));
    table[std::size_t(c)] = value < 0 ? notInAlphabet : std::uint32_t(value) << shift;
  }
  return table;
}

constexpr QuadTable first = tableFor(18);
constexpr QuadTable second = tableFor(12);
constexpr QuadTable third = tableFor(6);
constexpr QuadTable fourth = tableFor(0);

#if defined(__x86_64__)
// 32 characters to 24 bytes per step: the characters are checked and turned into their
// six-bit values by nibble lookups, then packed. Stops before the last 32 bytes of room, as
// each step stores 32. Gives how many characters it took; false in `valid` after a character
// outside the alphabet.
__attribute__((target("avx2"))) qsizetype decodeBlocksAvx2(const unsigned char* in,
                                                           qsizetype characters, unsigned char* to,
                                                           qsizetype room, bool& valid) {
  // A character is in the alphabet when its low- and high-nibble entries share no bit.
  const __m256i lowCheck =
      _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B,
                       0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                       0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
  const __m256i highCheck =
      _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10,
                       0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10,
                       0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
  // What to add to a valid character by its high nibble ('/' moved to its own entry).
  const __m256i offsets =
      _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4, -65,
                       -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i slash = _mm256_set1_epi8('/');
  const __m256i pairs = _mm256_set1_epi32(0x01400140);
  const __m256i quads = _mm256_set1_epi32(0x00011000);
  const __m256i order = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2,
                                         1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  const __m256i gather = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
  qsizetype taken = 0;
  qsizetype written = 0;
  while (characters - taken >= 32 && room - written >= 32) {
    const __m256i chars = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + taken));
    const __m256i high = _mm256_and_si256(_mm256_srli_epi32(chars, 4), nibble);
    const __m256i low = _mm256_and_si256(chars, nibble);
    const __m256i check =
        _mm256_and_si256(_mm256_shuffle_epi8(lowCheck, low), _mm256_shuffle_epi8(highCheck, high));
    if (!_mm256_testz_si256(check, check)) {
      valid = false;
      return taken;
    }
    const __m256i index = _mm256_add_epi8(_mm256_cmpeq_epi8(chars, slash), high);
    const __m256i values = _mm256_add_epi8(chars, _mm256_shuffle_epi8(offsets, index));
    const __m256i packed = _mm256_madd_epi16(_mm256_maddubs_epi16(values, pairs), quads);
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(packed, order), gather);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + written), bytes);
    taken += 32;
    written += 24;
  }
  return taken;
}

// The sextet of each of the 128 ASCII characters, or the top bit for one outside the alphabet.
constexpr std::array<char, 128> asciiSextets = [] {
  std::array<char, 128> table{};
  for (int c = 0; c < 128; ++c) {
    const int value = sextet(static_cast<unsigned char>(c));
    table[std::size_t(c)] = static_cast<char>(value < 0 ? 0x80 : value);
  }
  return table;
}();

// Where each of a step's 48 bytes sits in its 32-bit lane of packed bits, first byte highest.
constexpr std::array<char, 64> packOrder = [] {
  std::array<char, 64> order{};
  for (int j = 0; j < 48; ++j) order[std::size_t(j)] = static_cast<char>(j / 3 * 4 + 2 - j % 3);
  return order;
}();

// As decodeBlocksAvx2, 64 characters to 48 bytes per step: one two-table byte lookup turns
// them into their values, and a character at or above 128 or outside the alphabet shows in
// the top bit of either. Stores 48 bytes only, so it needs no more room than it fills.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) qsizetype decodeBlocksAvx512(
    const unsigned char* in, qsizetype characters, unsigned char* to, qsizetype room, bool& valid) {
  const __m512i lowTable = _mm512_loadu_si512(asciiSextets.data());
  const __m512i highTable = _mm512_loadu_si512(asciiSextets.data() + 64);
  const __m512i pairs = _mm512_set1_epi32(0x01400140);
  const __m512i quads = _mm512_set1_epi32(0x00011000);
  const __m512i order = _mm512_loadu_si512(packOrder.data());
  constexpr __mmask64 stepBytes = (__mmask64{1} << 48) - 1;
  qsizetype taken = 0;
  qsizetype written = 0;
  while (characters - taken >= 64 && room - written >= 48) {
    const __m512i chars = _mm512_loadu_si512(in + taken);
    const __m512i values = _mm512_permutex2var_epi8(lowTable, chars, highTable);
    if (_mm512_movepi8_mask(_mm512_or_si512(values, chars)) != 0) {
      valid = false;
      return taken;
    }
    const __m512i packed = _mm512_madd_epi16(_mm512_maddubs_epi16(values, pairs), quads);
    _mm512_mask_storeu_epi8(to + written, stepBytes,
                            _mm512_maskz_permutexvar_epi8(stepBytes, order, packed));
    taken += 64;
    written += 48;
  }
  return taken;
}

const bool hasAvx2 = __builtin_cpu_supports("avx2");
const bool hasAvx512Vbmi = __builtin_cpu_supports("avx512f") &&
                           __builtin_cpu_supports("avx512bw") &&
                           __builtin_cpu_supports("avx512vbmi");
#endif

}  // namespace

std::optional<QByteArray> decodeBase64Text(QByteArrayView text) {
  qsizetype end = text.size();
  if (end > 0 && text[end - 1] == '=') {
    if (text.size() % 4 != 0) return std::nullopt;
    --end;
    if (end > 0 && text[end - 1] == '=') --end;
  }
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const qsizetype quads = end / 4;
  const qsizetype tail = end % 4;
  // A lone character holds fewer than eight bits: it gives no byte.
  const qsizetype size = quads * 3 + (tail == 0 ? 0 : tail - 1);
  QByteArray out(size, Qt::Uninitialized);
  auto* to = reinterpret_cast<unsigned char*>(out.data());
  qsizetype q = 0;
#if defined(__x86_64__)
  // The wide steps first, then the narrower ones on what is left, then the scalar tail.
  const auto run = [&](auto blocks) {
    bool valid = true;
    const qsizetype taken = blocks(in, (quads - q) * 4, to, size - q * 3, valid);
    q += taken / 4;
    in += taken;
    to += taken / 4 * 3;
    return valid;
  };
  if (hasAvx512Vbmi && !run(decodeBlocksAvx512)) return std::nullopt;
  if (hasAvx2 && !run(decodeBlocksAvx2)) return std::nullopt;
#endif
  std::uint32_t bad = 0;
  for (; q < quads; ++q, in += 4, to += 3) {
    const std::uint32_t bits = first[in[0]] | second[in[1]] | third[in[2]] | fourth[in[3]];
    bad |= bits;
    to[0] = static_cast<unsigned char>(bits >> 16);
    to[1] = static_cast<unsigned char>(bits >> 8);
    to[2] = static_cast<unsigned char>(bits);
  }
  if (tail > 0) {
    std::uint32_t bits = first[in[0]];
    if (tail > 1) bits |= second[in[1]];
    if (tail > 2) bits |= third[in[2]];
    bad |= bits;
    if (tail > 1) to[0] = static_cast<unsigned char>(bits >> 16);
    if (tail > 2) to[1] = static_cast<unsigned char>(bits >> 8);
  }
  if ((bad & notInAlphabet) != 0) return std::nullopt;
  return out;
}

}  // namespace veyrun
