#include "channel/CApiMessenger.h"

namespace veyrun {

void CApiMessenger::setMessageHandler(const std::string& channel, BinaryMessageHandler handler) {
  if (!handler) {
    api.setMessageHandler(messenger, channel.c_str(), nullptr, nullptr);
    handlers.erase(channel);
    return;
  }
  auto installed = std::make_unique<Installed>(Installed{&api, std::move(handler)});
  // The host switches to the new handler before the old one is freed.
  api.setMessageHandler(messenger, channel.c_str(), &CApiMessenger::deliver, installed.get());
  handlers[channel] = std::move(installed);
}

void CApiMessenger::removeAll() {
  for (const auto& [channel, installed] : handlers) {
    api.setMessageHandler(messenger, channel.c_str(), nullptr, nullptr);
  }
  handlers.clear();
}

void CApiMessenger::deliver(const std::uint8_t* message, std::size_t messageSize,
                            VeyrunResponse* response, void* userData) {
  const auto& installed = *static_cast<const Installed*>(userData);
  const VeyrunHostApi* api = installed.api;
  // A copy, so that a handler that replaces its own channel does not free itself.
  const BinaryMessageHandler handler = installed.handler;
  BinaryReply reply([api, response](std::vector<std::uint8_t> bytes) {
    api->respond(response, bytes.data(), bytes.size());
  });
  // No exception may cross into the host; the dropped reply still answers.
  try {
    handler(std::span<const std::uint8_t>(message, message ? messageSize : 0), std::move(reply));
  } catch (...) {
  }
}

}  // namespace veyrun
