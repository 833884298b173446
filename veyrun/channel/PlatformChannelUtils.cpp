/*
 * Sends the call that handlePlatformCall in HostChannels.cpp reads: a map with the boolean under
 * "param". The reply bytes are dropped.
 */
#include "channel/PlatformChannelUtils.h"

#include "channel/ChannelNames.h"
#include "channel/StandardMethodCodec.h"

namespace veyrun {

void PlatformChannelUtils::logWrite(const ChannelRegistry& registry, bool enabled) {
  registry.send(std::string(platformChannel),
                StandardMethodCodec::encodeMethodCall("logWrite", EncodableMap{{"param", enabled}}),
                [](std::vector<std::uint8_t>) {});
}

}  // namespace veyrun
