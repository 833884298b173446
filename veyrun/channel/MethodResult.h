#pragma once

#include <string>

#include "channel/BinaryReply.h"
#include "channel/EncodableValue.h"

namespace veyrun {

// The answer to one method call: success with a value, an error, or not
// implemented. Only the first answer counts; a result destroyed without one
// answers not implemented.
class MethodResult {
 public:
  explicit MethodResult(BinaryReply reply) : reply(std::move(reply)) {}

  void success(const EncodableValue& value = {});
  void error(const std::string& code, const std::string& message = {},
             const EncodableValue& details = {});
  void notImplemented() { reply.sendNone(); }

 private:
  BinaryReply reply;
};

}  // namespace veyrun
