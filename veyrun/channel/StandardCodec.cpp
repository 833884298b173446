/*
 * Converts values to and from a tagged binary form: one tag byte, then a fixed-width little-endian
 * number, or a size followed by text bytes or nested values. Encoding appends to one buffer and
 * recurses into lists and maps. Decoding runs through a Reader that advances the caller's offset,
 * so several values can be read one after another from the same bytes. The first error ends the
 * whole decode and no partial value is returned.
 */
#include "channel/StandardCodec.h"

#include <bit>
#include <cstring>
#include <limits>

namespace veyrun {
namespace {

// These numbers are the wire format: both ends of a channel must agree on them.
enum Tag : std::uint8_t {
  nullTag = 0,
  trueTag = 1,
  falseTag = 2,
  int32Tag = 3,
  int64Tag = 4,
  doubleTag = 5,
  textTag = 6,
  listTag = 7,
  mapTag = 8,
};

using DecodeError = StandardCodec::DecodeError;

template <class T>
void writeLittleEndian(T value, std::vector<std::uint8_t>& out) {
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    // Shifting gives the same bytes on any host: the 16-bit value 0x1234 is written as 0x34, 0x12.
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
}

void writeSize(std::size_t size, std::vector<std::uint8_t>& out) {
  // Sizes up to 253 fit in one byte; 254 and 255 announce a 16-bit or 32-bit size instead. So 300
  // (0x012C) becomes 254, 0x2C, 0x01.
  if (size < 254) {
    out.push_back(static_cast<std::uint8_t>(size));
  } else if (size <= std::numeric_limits<std::uint16_t>::max()) {
    out.push_back(254);
    writeLittleEndian(static_cast<std::uint16_t>(size), out);
  } else {
    out.push_back(255);
    writeLittleEndian(static_cast<std::uint32_t>(size), out);
  }
}

// Accepts well-formed UTF-8 only: no overlong forms, surrogates or code points past U+10FFFF.
bool isValidUtf8(std::span<const std::uint8_t> text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::uint8_t lead = text[i];
    std::size_t length = 0;
    std::uint32_t point = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      point = lead & 0x07;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((text[i + k] & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC starts at 0x2, becomes 0x82, then 0x20AC.
      point = (point << 6) | (text[i + k] & 0x3F);
    }
    // The smallest code point that needs each length, indexed by length. C0 80 yields 0, below the
    // 0x80 required of two bytes, so it is refused as overlong.
    static constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

// Reads one value by recursive descent. The offset must never exceed the size of the bytes, or the
// unsigned subtractions that compute what is left would wrap; decodeNext checks this at the start
// and each read keeps it. After a failure the offset stays where reading stopped.
class Reader {
 public:
  Reader(std::span<const std::uint8_t> bytes, std::size_t& offset) : bytes(bytes), offset(offset) {}

  tl::expected<EncodableValue, DecodeError> value(int depth) {
    // Limits the recursion, so deeply nested input ends in an error instead of exhausting the
    // stack.
    if (depth > StandardCodec::maxDepth) return tl::unexpected(DecodeError::TooDeep);
    std::uint8_t tag = 0;
    if (!read(tag)) return tl::unexpected(DecodeError::Truncated);
    switch (tag) {
      case nullTag:
        return EncodableValue();
      case trueTag:
        return EncodableValue(true);
      case falseTag:
        return EncodableValue(false);
      case int32Tag: {
        std::uint32_t raw = 0;
        if (!read(raw)) return tl::unexpected(DecodeError::Truncated);
        // Goes through the signed 32-bit type so that the sign is extended: 0xFFFFFFFF becomes -1,
        // not 4294967295.
        return EncodableValue(static_cast<std::int64_t>(static_cast<std::int32_t>(raw)));
      }
      case int64Tag: {
        std::uint64_t raw = 0;
        if (!read(raw)) return tl::unexpected(DecodeError::Truncated);
        return EncodableValue(static_cast<std::int64_t>(raw));
      }
      case doubleTag: {
        std::uint64_t raw = 0;
        if (!read(raw)) return tl::unexpected(DecodeError::Truncated);
        return EncodableValue(std::bit_cast<double>(raw));
      }
      case textTag:
        return text();
      case listTag:
        return list(depth);
      case mapTag:
        return map(depth);
      default:
        return tl::unexpected(DecodeError::UnknownType);
    }
  }

 private:
  template <class T>
  bool read(T& value) {
    if (bytes.size() - offset < sizeof(T)) return false;
    value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      // The byte is widened to T before the shift, because a shift of up to 56 bits would overflow
      // an int.
      value |= static_cast<T>(static_cast<T>(bytes[offset + i]) << (8 * i));
    }
    offset += sizeof(T);
    return true;
  }

  // A size larger than the bytes left is refused before anything is allocated
  // for it: every element takes at least one byte.
  bool size(std::size_t& size) {
    std::uint8_t first = 0;
    if (!read(first)) return false;
    if (first < 254) {
      size = first;
    } else if (first == 254) {
      std::uint16_t wide = 0;
      if (!read(wide)) return false;
      size = wide;
    } else {
      std::uint32_t wide = 0;
      if (!read(wide)) return false;
      size = wide;
    }
    return size <= bytes.size() - offset;
  }

  tl::expected<EncodableValue, DecodeError> text() {
    std::size_t length = 0;
    if (!size(length)) return tl::unexpected(DecodeError::Truncated);
    // size() has already checked that this many bytes are left, as subspan requires.
    const auto content = bytes.subspan(offset, length);
    if (!isValidUtf8(content)) return tl::unexpected(DecodeError::InvalidText);
    offset += length;
    return EncodableValue(std::string(content.begin(), content.end()));
  }

  tl::expected<EncodableValue, DecodeError> list(int depth) {
    std::size_t count = 0;
    if (!size(count)) return tl::unexpected(DecodeError::Truncated);
    EncodableList items;
    items.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      auto item = value(depth + 1);
      if (!item) return item;
      items.push_back(std::move(*item));
    }
    return EncodableValue(std::move(items));
  }

  tl::expected<EncodableValue, DecodeError> map(int depth) {
    std::size_t count = 0;
    if (!size(count)) return tl::unexpected(DecodeError::Truncated);
    EncodableMap entries;
    for (std::size_t i = 0; i < count; ++i) {
      // Keys are compared as decoded values, so the number 1 sent once in 32 bits and once in 64
      // bits is a duplicate.
      auto key = value(depth + 1);
      if (!key) return key;
      auto item = value(depth + 1);
      if (!item) return item;
      // A second value for a key would silently replace the first.
      if (!entries.emplace(std::move(*key), std::move(*item)).second) {
        return tl::unexpected(DecodeError::DuplicateKey);
      }
    }
    return EncodableValue(std::move(entries));
  }

  std::span<const std::uint8_t> bytes;
  std::size_t& offset;
};

}  // namespace

void StandardCodec::encodeTo(const EncodableValue& value, std::vector<std::uint8_t>& out) {
  if (value.isNull()) {
    out.push_back(nullTag);
  } else if (const auto* flag = value.getIf<bool>()) {
    out.push_back(*flag ? trueTag : falseTag);
  } else if (const auto* number = value.getIf<std::int64_t>()) {
    // The shorter form is used whenever the number fits; 2147483648 is the first positive one that
    // needs 64 bits. The reader widens both to the same type, so the difference is not visible
    // after decoding.
    if (*number >= std::numeric_limits<std::int32_t>::min() &&
        *number <= std::numeric_limits<std::int32_t>::max()) {
      out.push_back(int32Tag);
      writeLittleEndian(static_cast<std::uint32_t>(*number), out);
    } else {
      out.push_back(int64Tag);
      writeLittleEndian(static_cast<std::uint64_t>(*number), out);
    }
  } else if (const auto* real = value.getIf<double>()) {
    out.push_back(doubleTag);
    // The bit pattern is written unchanged: 1.0 is 0x3FF0000000000000, so six zero bytes, then
    // 0xF0, 0x3F.
    writeLittleEndian(std::bit_cast<std::uint64_t>(*real), out);
  } else if (const auto* text = value.getIf<std::string>()) {
    out.push_back(textTag);
    // The size counts bytes, not characters.
    writeSize(text->size(), out);
    out.insert(out.end(), text->begin(), text->end());
  } else if (const auto* items = value.getIf<EncodableList>()) {
    out.push_back(listTag);
    writeSize(items->size(), out);
    for (const auto& item : *items) encodeTo(item, out);
  } else if (const auto* entries = value.getIf<EncodableMap>()) {
    out.push_back(mapTag);
    writeSize(entries->size(), out);
    for (const auto& [key, item] : *entries) {
      encodeTo(key, out);
      encodeTo(item, out);
    }
  }
}

std::vector<std::uint8_t> StandardCodec::encode(const EncodableValue& value) {
  std::vector<std::uint8_t> out;
  encodeTo(value, out);
  return out;
}

tl::expected<EncodableValue, StandardCodec::DecodeError> StandardCodec::decodeNext(
    std::span<const std::uint8_t> bytes, std::size_t& offset) {
  // An offset equal to the size passes here and fails as truncated when the tag is read.
  if (offset > bytes.size()) return tl::unexpected(DecodeError::Truncated);
  return Reader(bytes, offset).value(0);
}

tl::expected<EncodableValue, StandardCodec::DecodeError> StandardCodec::decode(
    std::span<const std::uint8_t> bytes) {
  std::size_t offset = 0;
  auto value = decodeNext(bytes, offset);
  // The value must use up the input: two zero bytes hold one null and a byte too many.
  if (value && offset != bytes.size()) return tl::unexpected(DecodeError::TrailingBytes);
  return value;
}

}  // namespace veyrun
