#include "channel/ChannelRegistry.h"

#include <iterator>

namespace veyrun {

ChannelRegistry& ChannelRegistry::instance() {
  static ChannelRegistry registry;
  return registry;
}

void ChannelRegistry::setMessageHandler(const std::string& channel, BinaryMessageHandler handler) {
  setMessageHandler(channel, std::move(handler), nullptr);
}

void ChannelRegistry::setMessageHandler(const std::string& channel, BinaryMessageHandler handler,
                                        Owner owner) {
  if (handler) {
    handlers[channel] = Entry{std::move(handler), owner};
    return;
  }
  const auto found = handlers.find(channel);
  if (found != handlers.end() && found->second.owner == owner) handlers.erase(found);
}

void ChannelRegistry::removeHandlersOf(Owner owner) {
  if (!owner) return;
  std::erase_if(handlers, [owner](const auto& entry) { return entry.second.owner == owner; });
}

bool ChannelRegistry::hasHandler(const std::string& channel) const {
  return handlers.contains(channel);
}

void ChannelRegistry::send(const std::string& channel, std::vector<std::uint8_t> message,
                           BinaryReply::Callback onReply) const {
  BinaryReply reply(std::move(onReply));
  const auto found = handlers.find(channel);
  if (found == handlers.end()) return;  // the dropped reply answers with no bytes
  // A copy: the handler may replace or remove itself while it runs.
  const BinaryMessageHandler handler = found->second.handler;
  try {
    handler(message, std::move(reply));
  } catch (...) {
    // Handlers turn their own failures into answers; anything else escaping
    // here ends as "no answer" for the sender rather than in the event loop.
  }
}

}  // namespace veyrun
