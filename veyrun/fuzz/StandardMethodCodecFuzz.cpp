// The host channel's method codec on any bytes, read both as a method call (with its
// arguments, as a handler reads them) and as a reply envelope: a value or a decode error,
// and whatever decodes encodes back to bytes that decode alike.
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "FuzzCheck.h"
#include "channel/StandardMethodCodec.h"

namespace {

using veyrun::StandardCodec;
using veyrun::StandardMethodCodec;
using veyrun::fuzz::check;

void readCall(std::span<const std::uint8_t> bytes) {
  const auto call = StandardMethodCodec::decodeMethodCall(bytes);
  if (!call) return;
  check(call->argumentBytes.size() < bytes.size());
  const auto arguments = call->arguments();
  if (!arguments) return;
  const auto again = StandardMethodCodec::decodeMethodCall(
      StandardMethodCodec::encodeMethodCall(call->method, *arguments));
  check(again && again->method == call->method);
  const auto argumentsAgain = again->arguments();
  check(argumentsAgain &&
        StandardCodec::encode(*argumentsAgain) == StandardCodec::encode(*arguments));
}

void readReply(std::span<const std::uint8_t> bytes) {
  const auto reply = StandardMethodCodec::decodeEnvelope(bytes);
  if (!reply) return;
  if (const auto* success = std::get_if<veyrun::MethodSuccess>(&*reply)) {
    const auto again = StandardMethodCodec::decodeEnvelope(
        StandardMethodCodec::encodeSuccessEnvelope(success->value));
    check(again && std::holds_alternative<veyrun::MethodSuccess>(*again));
  } else if (const auto* error = std::get_if<veyrun::HostError>(&*reply)) {
    const auto again = StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeErrorEnvelope(
        error->code(), error->message(), error->details()));
    check(again && std::holds_alternative<veyrun::HostError>(*again));
  } else {
    check(bytes.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  readCall(bytes);
  readReply(bytes);
  return 0;
}
