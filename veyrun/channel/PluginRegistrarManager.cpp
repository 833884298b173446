/*
 * Keeps one registrar per host handle, checks the host's function table before using it, and drops
 * the registrar when the host reports its own gone.
 */
#include "channel/PluginRegistrarManager.h"

namespace veyrun {
namespace {

bool isUsable(const VeyrunPluginRegistrar* handle) {
  if (!handle || !handle->api) return false;
  const VeyrunHostApi& api = *handle->api;
  // The version comes first, since another version's table may be laid out differently.
  return api.version == VEYRUN_PLUGIN_API_VERSION && api.messenger && api.setMessageHandler &&
         api.respond && api.setDestructionHandler;
}

}  // namespace

PluginRegistrarManager& PluginRegistrarManager::instance() {
  static PluginRegistrarManager manager;
  return manager;
}

PluginRegistrar* PluginRegistrarManager::registrarFor(VeyrunPluginRegistrar* handle) {
  if (!isUsable(handle)) return nullptr;
  // The first request inserts a null entry, filled below; if construction throws, the next request
  // tries again.
  auto& registrar = registrars[handle];
  if (!registrar) {
    registrar = std::make_unique<PluginRegistrar>(*handle);
    // The handle is also the user data, by which the callback finds its map entry.
    handle->api->setDestructionHandler(handle, &PluginRegistrarManager::onHostRegistrarDestroyed,
                                       handle);
  }
  return registrar.get();
}

void PluginRegistrarManager::onHostRegistrarDestroyed(void* handle) {
  auto& all = instance().registrars;
  const auto found = all.find(static_cast<VeyrunPluginRegistrar*>(handle));
  if (found == all.end()) return;
  // Out of the map first: the registrar's destructor calls back into the host.
  const std::unique_ptr<PluginRegistrar> registrar = std::move(found->second);
  all.erase(found);
}

}  // namespace veyrun
