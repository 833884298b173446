#pragma once

#include <memory>

#include "channel/ChannelRegistry.h"
#include "channel/PluginApi.h"

namespace veyrun {

// The host's registrar for one plug-in library: the handle passed to the
// library's export and the C functions behind it. Not copyable or movable,
// since the library keeps the handle's address.
class HostPluginRegistrar {
 public:
  explicit HostPluginRegistrar(ChannelRegistry& registry);
  // Removes the handlers the plug-in installed, then lets the plug-in destroy
  // its objects; a later call on those channels is answered not implemented.
  ~HostPluginRegistrar();
  HostPluginRegistrar(const HostPluginRegistrar&) = delete;
  HostPluginRegistrar& operator=(const HostPluginRegistrar&) = delete;

  [[nodiscard]] VeyrunPluginRegistrar* handle() { return &registrarHandle; }

 private:
  friend struct HostPluginApi;

  ChannelRegistry& registry;
  VeyrunPluginRegistrar registrarHandle;
  std::unique_ptr<VeyrunMessenger> messengerHandle;
  VeyrunRegistrarDestroyed onDestroyed = nullptr;
  void* onDestroyedData = nullptr;
  bool destroying = false;
};

}  // namespace veyrun
