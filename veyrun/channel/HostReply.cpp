/*
 * Turns the outcome of an operation into a reply list, and an encoded reply list back into success
 * or an error.
 */
#include "channel/HostReply.h"

#include <exception>

#include "channel/StandardCodec.h"

namespace veyrun {

EncodableValue HostReply::replyTo(const std::function<void()>& operation) {
  try {
    operation();
    return wrapResponse();
  } catch (const HostError& error) {
    // Caught before its base std::exception, or the code and details would be lost.
    return wrapResponse(error);
  } catch (const std::exception& error) {
    return wrapResponse(HostError("error", error.what()));
  } catch (...) {
    return wrapResponse(HostError("error", "unknown error"));
  }
}

tl::expected<void, HostError> HostReply::read(std::span<const std::uint8_t> reply) {
  if (reply.empty()) return tl::unexpected(channelError());
  const auto value = StandardCodec::decode(reply);
  const auto* list = value ? value->getIf<EncodableList>() : nullptr;
  if (!list) return tl::unexpected(channelError());
  // An empty list and a list of one element are both success.
  if (list->size() <= 1) return {};
  const auto* code = (*list)[0].getIf<std::string>();
  const auto* message = (*list)[1].getIf<std::string>();
  // A null message is accepted as empty text: ["x", null] gives code "x", an empty message and
  // null details.
  if (!code || (!message && !(*list)[1].isNull())) return tl::unexpected(channelError());
  return tl::unexpected(HostError(*code, message ? *message : std::string(),
                                  list->size() > 2 ? (*list)[2] : EncodableValue()));
}

}  // namespace veyrun
