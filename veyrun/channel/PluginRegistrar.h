#pragma once

#include <memory>
#include <vector>

#include "channel/BinaryMessenger.h"
#include "channel/CApiMessenger.h"
#include "channel/Plugin.h"
#include "channel/PluginApi.h"

namespace veyrun {

// A plug-in's side of one host registrar: its messenger and the plug-in
// objects it owns. Made by PluginRegistrarManager.
class PluginRegistrar {
 public:
  explicit PluginRegistrar(VeyrunPluginRegistrar& handle);
  // Removes the handlers its plug-ins installed before it destroys the
  // plug-ins, so the host never calls into a freed object.
  ~PluginRegistrar();
  PluginRegistrar(const PluginRegistrar&) = delete;
  PluginRegistrar& operator=(const PluginRegistrar&) = delete;

  [[nodiscard]] BinaryMessenger& messenger() { return channels; }
  void addPlugin(std::unique_ptr<Plugin> plugin) { plugins.push_back(std::move(plugin)); }

 private:
  CApiMessenger channels;
  std::vector<std::unique_ptr<Plugin>> plugins;
};

}  // namespace veyrun
