/*
 * Ties each channel to one member function of the receiver: an arriving message runs the
 * operation, and the outcome that HostReply::replyTo builds is encoded and sent back.
 */
#include "channel/WifiStateCallback.h"

#include "channel/ChannelNames.h"
#include "channel/HostReply.h"
#include "channel/StandardCodec.h"

namespace veyrun {
namespace {

using Operation = void (WifiStateCallback::*)();

BinaryMessageHandler handlerFor(WifiStateCallback* implementation, Operation operation) {
  if (!implementation) return nullptr;
  // The message content is ignored, as the operations take no arguments. The handler keeps only a
  // raw pointer to the receiver.
  return [implementation, operation](std::span<const std::uint8_t>, BinaryReply reply) {
    reply.send(StandardCodec::encode(
        HostReply::replyTo([implementation, operation] { (implementation->*operation)(); })));
  };
}

}  // namespace

void WifiStateCallback::setUp(BinaryMessenger& messenger, WifiStateCallback* implementation) {
  const std::pair<const char*, Operation> operations[] = {
      {"onAvailable", &WifiStateCallback::onAvailable},
      {"onLost", &WifiStateCallback::onLost},
      {"onUnavailable", &WifiStateCallback::onUnavailable},
  };
  for (const auto& [name, operation] : operations) {
    messenger.setMessageHandler(generatedChannelName("WifiStateCallback", name),
                                handlerFor(implementation, operation));
  }
}

}  // namespace veyrun
