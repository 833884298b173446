#pragma once

#include <memory>
#include <string>

#include "channel/MethodCall.h"
#include "channel/MethodChannel.h"
#include "channel/MethodResult.h"
#include "channel/Plugin.h"
#include "channel/PluginRegistrar.h"

namespace veyrun::plugins {

// What both stub plug-ins do: one channel that answers "getPlatformVersion"
// and nothing else. Each library derives its named class from it.
class StubPlugin : public Plugin {
 public:
  // Answers exactly once; the arguments are never read.
  void HandleMethodCall(const MethodCall& call, std::unique_ptr<MethodResult> result) const;

 protected:
  // The registration steps in the host's order: channel, instance, handler,
  // hand-over to the registrar, release of the channel object.
  template <class Derived>
  static void registerOn(PluginRegistrar& registrar, const std::string& channelName) {
    auto channel = std::make_unique<MethodChannel>(registrar.messenger(), channelName);
    auto plugin = std::make_unique<Derived>();
    // A plain pointer is enough: the registrar removes this handler before it
    // destroys the instance.
    const StubPlugin* instance = plugin.get();
    channel->setMethodCallHandler(
        [instance](const MethodCall& call, std::unique_ptr<MethodResult> result) {
          instance->HandleMethodCall(call, std::move(result));
        });
    registrar.addPlugin(std::move(plugin));
  }
};

}  // namespace veyrun::plugins
