/*
 * Ties plug-in objects to one host registrar and destroys them last added first.
 */
#include "channel/PluginRegistrar.h"

namespace veyrun {

PluginRegistrar::PluginRegistrar(VeyrunPluginRegistrar& handle)
    : channels(*handle.api, handle.api->messenger(&handle)) {}

PluginRegistrar::~PluginRegistrar() {
  channels.removeAll();
  while (!plugins.empty()) plugins.pop_back();
}

}  // namespace veyrun
