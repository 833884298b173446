#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "channel/EncodableValue.h"
#include "channel/HostError.h"
#include "channel/MethodCall.h"
#include "channel/StandardCodec.h"

namespace veyrun {

struct MethodSuccess {
  EncodableValue value;
  bool operator==(const MethodSuccess&) const = default;
};
struct MethodNotImplemented {
  bool operator==(const MethodNotImplemented&) const = default;
};
// The three answers a method call can get.
using MethodReply = std::variant<MethodSuccess, HostError, MethodNotImplemented>;

// Method calls and their reply envelopes on top of the standard codec. A call
// is the method name as a text followed by the arguments (absent for none).
// A reply is byte 0 and the value, byte 1 and code, message and details, or
// no bytes at all for "not implemented".
class StandardMethodCodec {
 public:
  [[nodiscard]] static std::vector<std::uint8_t> encodeMethodCall(const std::string& method,
                                                                  const EncodableValue& arguments);
  [[nodiscard]] static tl::expected<MethodCall, StandardCodec::DecodeError> decodeMethodCall(
      std::span<const std::uint8_t> bytes);

  [[nodiscard]] static std::vector<std::uint8_t> encodeSuccessEnvelope(const EncodableValue& value);
  [[nodiscard]] static std::vector<std::uint8_t> encodeErrorEnvelope(const std::string& code,
                                                                     const std::string& message,
                                                                     const EncodableValue& details);
  [[nodiscard]] static tl::expected<MethodReply, StandardCodec::DecodeError> decodeEnvelope(
      std::span<const std::uint8_t> bytes);
};

}  // namespace veyrun
