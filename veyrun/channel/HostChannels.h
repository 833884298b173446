#pragma once

#include "channel/ChannelRegistry.h"

namespace veyrun {

// The host's own channel handlers: "logWrite" on the platform channel and the
// start of the crash reporter. Installed for the life of this object.
class HostChannels {
 public:
  explicit HostChannels(ChannelRegistry& registry);
  ~HostChannels();
  HostChannels(const HostChannels&) = delete;
  HostChannels& operator=(const HostChannels&) = delete;

 private:
  ChannelRegistry& registry;
};

}  // namespace veyrun
