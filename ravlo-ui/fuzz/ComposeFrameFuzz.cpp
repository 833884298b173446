// The composed frame of apiPushComposeData on any bytes: a pose with its cloud or an error,
// never a crash, and never more points than the bytes after the header hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "cloud/ComposeFrameDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto frame = ravlo::decodeComposeFrame(std::span(data, size));
  if (frame && (!frame->cloud || 70 + 16 * frame->cloud->size() > size)) std::abort();
  return 0;
}
