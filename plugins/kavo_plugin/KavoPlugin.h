#pragma once

#include "StubPlugin.h"
#include "channel/PluginRegistrar.h"

namespace kavo {

// The "kavo" plug-in: answers "getPlatformVersion" on the channel "kavo".
class KavoPlugin : public veyrun::plugins::StubPlugin {
 public:
  static void RegisterWithRegistrar(veyrun::PluginRegistrar* registrar);
};

}  // namespace kavo
