#include "BlevoPlugin.h"

#include "channel/PluginApi.h"
#include "channel/PluginRegistrarManager.h"

namespace blevo {

void BlevoPlugin::RegisterWithRegistrar(veyrun::PluginRegistrar* registrar) {
  registerOn<BlevoPlugin>(*registrar, "blevo");
}

}  // namespace blevo

// The library's only export. No exception may reach the host.
extern "C" __attribute__((visibility("default"))) void BlevoPluginCApiRegisterWithRegistrar(
    VeyrunPluginRegistrar* registrar) {
  try {
    if (auto* wrapper = veyrun::PluginRegistrarManager::instance().registrarFor(registrar)) {
      blevo::BlevoPlugin::RegisterWithRegistrar(wrapper);
    }
  } catch (...) {
  }
}
