/*
 * Sends every report through one coroutine, which waits for the reply bytes and turns them into
 * success or a HostError.
 */
#include "channel/WifiStateSender.h"

#include "channel/ChannelNames.h"
#include "channel/ChannelReplyAwaiter.h"
#include "channel/HostReply.h"
#include "channel/StandardCodec.h"

namespace veyrun {

QCoro::Task<tl::expected<void, HostError>> WifiStateSender::onAvailable() const {
  return report(registry, "onAvailable");
}

QCoro::Task<tl::expected<void, HostError>> WifiStateSender::onLost() const {
  return report(registry, "onLost");
}

QCoro::Task<tl::expected<void, HostError>> WifiStateSender::onUnavailable() const {
  return report(registry, "onUnavailable");
}

// Being static, it does not depend on the sender staying alive while it waits, but the registry
// must.
QCoro::Task<tl::expected<void, HostError>> WifiStateSender::report(const ChannelRegistry& registry,
                                                                   std::string operation) {
  // Both name parts must match those in WifiStateCallback::setUp.
  const std::vector<std::uint8_t> reply = co_await ChannelReplyAwaiter(
      registry, generatedChannelName("WifiStateCallback", operation), StandardCodec::encode({}));
  co_return HostReply::read(reply);
}

}  // namespace veyrun
