#pragma once

#include <map>
#include <string>
#include <vector>

#include "channel/BinaryMessenger.h"

namespace veyrun {

// The process's channel name → handler registry: the host's own channels, the
// app's and the plug-ins' all live here. Delivery is synchronous on the
// calling thread; use it from the UI thread only.
class ChannelRegistry : public BinaryMessenger {
 public:
  // Tags the handlers one plug-in registrar installed; null is the host's own.
  using Owner = const void*;

  ChannelRegistry() = default;
  ChannelRegistry(const ChannelRegistry&) = delete;
  ChannelRegistry& operator=(const ChannelRegistry&) = delete;

  [[nodiscard]] static ChannelRegistry& instance();

  void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) override;
  // As above, for a handler that `owner` installed; an empty handler removes
  // the channel's handler only while `owner` holds it.
  void setMessageHandler(const std::string& channel, BinaryMessageHandler handler, Owner owner);
  // Removes every handler `owner` still holds.
  void removeHandlersOf(Owner owner);
  [[nodiscard]] bool hasHandler(const std::string& channel) const;

  // Hands `message` to the channel's handler. `onReply` gets the answer, or no
  // bytes when the channel has no handler or the handler gives no answer.
  void send(const std::string& channel, std::vector<std::uint8_t> message,
            BinaryReply::Callback onReply) const;

 private:
  struct Entry {
    BinaryMessageHandler handler;
    Owner owner = nullptr;
  };
  std::map<std::string, Entry, std::less<>> handlers;
};

}  // namespace veyrun
