/*
 * Encodes an answer into its envelope only while the reply is still pending, so a second answer is
 * neither encoded nor sent.
 */
#include "channel/MethodResult.h"

#include "channel/StandardMethodCodec.h"

namespace veyrun {

void MethodResult::success(const EncodableValue& value) {
  if (reply.isPending()) reply.send(StandardMethodCodec::encodeSuccessEnvelope(value));
}

void MethodResult::error(const std::string& code, const std::string& message,
                         const EncodableValue& details) {
  if (reply.isPending()) {
    reply.send(StandardMethodCodec::encodeErrorEnvelope(code, message, details));
  }
}

}  // namespace veyrun
