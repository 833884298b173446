#pragma once

#include "channel/ChannelRegistry.h"

namespace veyrun {

// The app's calls on the host's platform channel.
class PlatformChannelUtils {
 public:
  // Switches the host's own log writing; the host's answer is not used.
  static void logWrite(bool enabled) { logWrite(ChannelRegistry::instance(), enabled); }
  static void logWrite(const ChannelRegistry& registry, bool enabled);
};

}  // namespace veyrun
