/*
 * Answers the host's own two channels, which the constructor installs and the destructor removes
 * by the same names. Calls on the platform channel arrive decoded and are answered through a
 * result object, while the other handler encodes its reply itself.
 */
#include "channel/HostChannels.h"

#include "channel/ChannelNames.h"
#include "channel/HostLog.h"
#include "channel/HostReply.h"
#include "channel/MethodChannel.h"
#include "channel/StandardCodec.h"

namespace veyrun {
namespace {

void handlePlatformCall(const MethodCall& call, std::unique_ptr<MethodResult> result) {
  if (call.method != "logWrite") {
    result->notImplemented();
    return;
  }
  const auto arguments = call.arguments();
  // Arguments that fail to decode, are not a map, lack "param" or hold something other than a
  // boolean there all leave `enabled` null and end in the one error below.
  const auto* map = arguments ? arguments->getIf<EncodableMap>() : nullptr;
  const auto param = map ? map->find(EncodableValue("param")) : EncodableMap::const_iterator();
  const bool* enabled = map && param != map->end() ? param->second.getIf<bool>() : nullptr;
  if (!enabled) {
    result->error("bad-args", "logWrite expects {\"param\": bool}");
    return;
  }
  setHostLogWriting(*enabled);
  result->success();
}

}  // namespace

HostChannels::HostChannels(ChannelRegistry& registry) : registry(registry) {
  MethodChannel(registry, std::string(platformChannel)).setMethodCallHandler(&handlePlatformCall);
  // This platform has no crash reporter beside the error file; starting it
  // always succeeds.
  registry.setMessageHandler(generatedChannelName("ApmApi", "start"),
                             [](std::span<const std::uint8_t>, BinaryReply reply) {
                               // An empty list is the success reply.
                               reply.send(StandardCodec::encode(HostReply::wrapResponse()));
                             });
}

HostChannels::~HostChannels() {
  registry.setMessageHandler(std::string(platformChannel), nullptr);
  registry.setMessageHandler(generatedChannelName("ApmApi", "start"), nullptr);
}

}  // namespace veyrun
