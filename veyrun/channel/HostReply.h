#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include <tl/expected.hpp>

#include "channel/EncodableValue.h"
#include "channel/HostError.h"

namespace veyrun {

// The reply lists of the generated interfaces: empty on success, or the
// error's code, message and details.
class HostReply {
 public:
  [[nodiscard]] static EncodableValue wrapResponse() { return EncodableList(); }
  [[nodiscard]] static EncodableValue wrapResponse(const HostError& error) {
    return EncodableList{error.code(), error.message(), error.details()};
  }

  // Runs `operation` and gives its reply list: a thrown HostError as itself,
  // any other exception as code "error" with its text and no details.
  [[nodiscard]] static EncodableValue replyTo(const std::function<void()>& operation);

  // Reads an encoded reply list. No reply, a reply that is not a list or one
  // whose code is not a text is the channel error; a list of more than one
  // element is the host's error (elements missing past the second count as
  // none); anything else is success.
  [[nodiscard]] static tl::expected<void, HostError> read(std::span<const std::uint8_t> reply);

  [[nodiscard]] static HostError channelError() {
    return HostError("channel-error", "Unable to establish connection on channel.");
  }
};

}  // namespace veyrun
