/*
 * Builds and reads the byte form of calls and replies by chaining StandardCodec values. Encoders
 * start a vector and append to it with encodeTo. Decoders walk the input with an offset that
 * decodeNext moves on, and hand codec errors to the caller unchanged. WrongShape is added for
 * values that decode but do not form a call or reply.
 */
#include "channel/StandardMethodCodec.h"

namespace veyrun {
namespace {

// These mark the envelope and are not codec type bytes: a successful null reply is 0, 0, the mark
// and then type none.
constexpr std::uint8_t successByte = 0;
constexpr std::uint8_t errorByte = 1;

using DecodeError = StandardCodec::DecodeError;

}  // namespace

std::vector<std::uint8_t> StandardMethodCodec::encodeMethodCall(const std::string& method,
                                                                const EncodableValue& arguments) {
  std::vector<std::uint8_t> out = StandardCodec::encode(method);
  // Null adds no bytes, so calling "ab" without arguments gives just 6, 2, 97, 98.
  if (!arguments.isNull()) StandardCodec::encodeTo(arguments, out);
  return out;
}

tl::expected<MethodCall, DecodeError> StandardMethodCodec::decodeMethodCall(
    std::span<const std::uint8_t> bytes) {
  std::size_t offset = 0;
  auto name = StandardCodec::decodeNext(bytes, offset);
  if (!name) return tl::unexpected(name.error());
  auto* method = name->getIf<std::string>();
  if (!method) return tl::unexpected(DecodeError::WrongShape);
  // The arguments are copied undecoded, so malformed ones are not detected here.
  const auto rest = bytes.subspan(offset);
  return MethodCall{std::move(*method), std::vector<std::uint8_t>(rest.begin(), rest.end())};
}

std::vector<std::uint8_t> StandardMethodCodec::encodeSuccessEnvelope(const EncodableValue& value) {
  std::vector<std::uint8_t> out{successByte};
  StandardCodec::encodeTo(value, out);
  return out;
}

std::vector<std::uint8_t> StandardMethodCodec::encodeErrorEnvelope(const std::string& code,
                                                                   const std::string& message,
                                                                   const EncodableValue& details) {
  std::vector<std::uint8_t> out{errorByte};
  StandardCodec::encodeTo(code, out);
  StandardCodec::encodeTo(message, out);
  StandardCodec::encodeTo(details, out);
  return out;
}

tl::expected<MethodReply, DecodeError> StandardMethodCodec::decodeEnvelope(
    std::span<const std::uint8_t> bytes) {
  using Decoded = tl::expected<MethodReply, DecodeError>;
  // This must come first, as subspan(1) and bytes[0] need at least one byte.
  if (bytes.empty()) return Decoded(tl::in_place, std::in_place_type<MethodNotImplemented>);
  const auto body = bytes.subspan(1);
  if (bytes[0] == successByte) {
    auto value = StandardCodec::decode(body);
    if (!value) return tl::unexpected(value.error());
    // Filled in place: clang 14 cannot initialise the aggregate from parentheses.
    Decoded reply(tl::in_place, std::in_place_type<MethodSuccess>);
    std::get<MethodSuccess>(*reply).value = std::move(*value);
    return reply;
  }
  if (bytes[0] != errorByte) return tl::unexpected(DecodeError::WrongShape);
  std::size_t offset = 0;
  EncodableValue parts[3];
  for (auto& part : parts) {
    auto value = StandardCodec::decodeNext(body, offset);
    if (!value) return tl::unexpected(value.error());
    part = std::move(*value);
  }
  // decodeNext accepts bytes after its value, so the end is checked here.
  if (offset != body.size()) return tl::unexpected(DecodeError::TrailingBytes);
  const auto* code = parts[0].getIf<std::string>();
  const auto* message = parts[1].getIf<std::string>();
  // A null message is accepted and becomes an empty string; a null code is not.
  if (!code || (!message && !parts[1].isNull())) return tl::unexpected(DecodeError::WrongShape);
  return Decoded(tl::in_place, std::in_place_type<HostError>, *code,
                 message ? *message : std::string(), std::move(parts[2]));
}

}  // namespace veyrun
