#pragma once

#include "StubPlugin.h"
#include "channel/PluginRegistrar.h"

namespace blevo {

// The "blevo" plug-in: answers "getPlatformVersion" on the channel "blevo".
class BlevoPlugin : public veyrun::plugins::StubPlugin {
 public:
  static void RegisterWithRegistrar(veyrun::PluginRegistrar* registrar);
};

}  // namespace blevo
