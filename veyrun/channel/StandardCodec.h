#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <tl/expected.hpp>

#include "channel/EncodableValue.h"

namespace veyrun {

// The one binary encoding of channel messages. Each value is a type byte and
// its payload, little-endian: 0 none, 1 true, 2 false, 3 int32, 4 int64,
// 5 double, 6 UTF-8 text, 7 list, 8 map. Texts, lists and maps start with a
// size: below 254 one byte, else 254 and 16 bits, or 255 and 32 bits.
class StandardCodec {
 public:
  enum class DecodeError {
    Truncated,
    UnknownType,
    InvalidText,
    DuplicateKey,
    TooDeep,
    TrailingBytes,
    WrongShape,  // well-formed values, but not a method call or reply envelope
  };

  // Nesting deeper than this is refused, so hostile bytes cannot exhaust the stack.
  static constexpr int maxDepth = 64;

  [[nodiscard]] static std::vector<std::uint8_t> encode(const EncodableValue& value);
  static void encodeTo(const EncodableValue& value, std::vector<std::uint8_t>& out);

  // Decodes exactly one value that fills all of `bytes`.
  [[nodiscard]] static tl::expected<EncodableValue, DecodeError> decode(
      std::span<const std::uint8_t> bytes);
  // Decodes one value starting at `offset` and moves `offset` past it.
  [[nodiscard]] static tl::expected<EncodableValue, DecodeError> decodeNext(
      std::span<const std::uint8_t> bytes, std::size_t& offset);
};

}  // namespace veyrun
