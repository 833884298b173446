#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "channel/EncodableValue.h"
#include "channel/StandardCodec.h"

namespace veyrun {

// One decoded method call: the method name, and the arguments still encoded,
// so that a handler that never looks at them is not affected by them.
struct MethodCall {
  std::string method;
  std::vector<std::uint8_t> argumentBytes;  // empty: no arguments

  [[nodiscard]] tl::expected<EncodableValue, StandardCodec::DecodeError> arguments() const {
    if (argumentBytes.empty()) return EncodableValue();
    return StandardCodec::decode(argumentBytes);
  }
};

}  // namespace veyrun
