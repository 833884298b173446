#include "KavoPlugin.h"

#include "channel/PluginApi.h"
#include "channel/PluginRegistrarManager.h"

namespace kavo {

void KavoPlugin::RegisterWithRegistrar(veyrun::PluginRegistrar* registrar) {
  registerOn<KavoPlugin>(*registrar, "kavo");
}

}  // namespace kavo

// The library's only export. No exception may reach the host.
extern "C" __attribute__((visibility("default"))) void KavoPluginCApiRegisterWithRegistrar(
    VeyrunPluginRegistrar* registrar) {
  try {
    if (auto* wrapper = veyrun::PluginRegistrarManager::instance().registrarFor(registrar)) {
      kavo::KavoPlugin::RegisterWithRegistrar(wrapper);
    }
  } catch (...) {
  }
}
