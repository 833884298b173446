// The composed frame of apiPushComposeData on any bytes: taken exactly when its size field
// matches the bytes after the header, and then the cloud holds one point per whole 16 bytes
// with the payload's coordinates, in order; never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "cloud/ComposeFrameDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t header = 70;
  const auto frame = ravlo::decodeComposeFrame(std::span(data, size));
  std::uint32_t declared = 0;
  if (size >= header) {
    for (int i = 3; i >= 0; --i) declared = (declared << 8) | data[66 + i];
  }
  const bool matches = size >= header && declared == size - header;
  if (frame.has_value() != matches) std::abort();
  if (!frame) return 0;
  if (!frame->cloud || frame->cloud->size() != (size - header) / 16) std::abort();
  for (std::size_t i = 0; i < frame->cloud->size(); ++i) {
    if (std::memcmp(data + header + 16 * i, (*frame->cloud)[i].data, 12) != 0) std::abort();
  }
  return 0;
}
