// The host channel's standard codec on any bytes: one value or a decode error, never a read
// past the bytes. A decoded value encodes to a canonical form that decodes to itself, and a
// stream of values is read one after another to its end or its first error.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "FuzzCheck.h"
#include "channel/StandardCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veyrun::StandardCodec;
  using veyrun::fuzz::check;
  const std::span<const std::uint8_t> bytes(data, size);
  if (const auto value = StandardCodec::decode(bytes)) {
    // Compared as bytes: a NaN is not equal to itself, its bits are.
    const std::vector<std::uint8_t> canonical = StandardCodec::encode(*value);
    const auto again = StandardCodec::decode(canonical);
    check(again.has_value());
    check(StandardCodec::encode(*again) == canonical);
  }
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    const std::size_t before = offset;
    if (!StandardCodec::decodeNext(bytes, offset)) break;
    check(offset > before && offset <= bytes.size());
  }
  return 0;
}
