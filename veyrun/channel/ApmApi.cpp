/*
 * Sends one encoded start message through the registry and turns the reply bytes into success or a
 * HostError.
 */
#include "channel/ApmApi.h"

#include "channel/ChannelNames.h"
#include "channel/ChannelReplyAwaiter.h"
#include "channel/HostReply.h"
#include "channel/StandardCodec.h"

namespace veyrun {

QCoro::Task<tl::expected<void, HostError>> ApmApi::start() const {
  // Held as a local so that nothing after the wait reads `this`.
  const ChannelRegistry& channels = registry;
  const std::vector<std::uint8_t> reply = co_await ChannelReplyAwaiter(
      channels, generatedChannelName("ApmApi", "start"), StandardCodec::encode({}));
  co_return HostReply::read(reply);
}

}  // namespace veyrun
