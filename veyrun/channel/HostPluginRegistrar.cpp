/*
 * Bridges the C function table that plug-ins call to the C++ channel registry. A plug-in gets its
 * messenger from the registrar handle and installs C handlers through it; each message then
 * reaches the handler with a heap-allocated response, which comes back through respond. Handlers
 * are tagged with the registrar's address, so its destructor can remove them together.
 */
#include "channel/HostPluginRegistrar.h"

#include <utility>
#include <vector>

#include "channel/BinaryReply.h"

struct VeyrunMessenger {
  veyrun::HostPluginRegistrar* registrar;
};

struct VeyrunResponse {
  veyrun::BinaryReply reply;
};

namespace veyrun {

// The C functions plug-ins call. None may throw into the plug-in.
struct HostPluginApi {
  static HostPluginRegistrar* owner(VeyrunPluginRegistrar* handle) {
    return handle ? static_cast<HostPluginRegistrar*>(handle->host) : nullptr;
  }

  static VeyrunMessenger* messenger(VeyrunPluginRegistrar* handle) {
    HostPluginRegistrar* registrar = owner(handle);
    return registrar ? registrar->messengerHandle.get() : nullptr;
  }

  static void setMessageHandler(VeyrunMessenger* messenger, const char* channel,
                                VeyrunMessageHandler handler, void* userData) noexcept {
    if (!messenger || !channel) return;
    HostPluginRegistrar& registrar = *messenger->registrar;
    try {
      // Tested before `destroying`, so a plug-in can still remove its channels during teardown.
      if (!handler) {
        registrar.registry.setMessageHandler(channel, nullptr, &registrar);
        return;
      }
      // A plug-in that is being torn down installs nothing new.
      if (registrar.destroying) return;
      registrar.registry.setMessageHandler(
          channel,
          [handler, userData](std::span<const std::uint8_t> message, BinaryReply reply) {
            // The plug-in owns the response from here until it passes it to respond, which may be
            // long after this handler returns.
            auto response = std::make_unique<VeyrunResponse>(VeyrunResponse{std::move(reply)});
            handler(message.data(), message.size(), response.release(), userData);
          },
          &registrar);
    } catch (...) {
    }
  }

  static void respond(VeyrunResponse* response, const std::uint8_t* reply,
                      std::size_t replySize) noexcept {
    // Takes ownership first, so the response is freed on every path, even when sending throws.
    const std::unique_ptr<VeyrunResponse> owned(response);
    if (!owned) return;
    try {
      // A null reply counts as no bytes, whatever `replySize` says.
      owned->reply.send(reply ? std::vector<std::uint8_t>(reply, reply + replySize)
                              : std::vector<std::uint8_t>());
    } catch (...) {
    }
  }

  static void setDestructionHandler(VeyrunPluginRegistrar* handle,
                                    VeyrunRegistrarDestroyed callback, void* userData) {
    HostPluginRegistrar* registrar = owner(handle);
    if (!registrar || registrar->destroying) return;
    registrar->onDestroyed = callback;
    registrar->onDestroyedData = userData;
  }

  static constexpr VeyrunHostApi table{
      VEYRUN_PLUGIN_API_VERSION, &messenger, &setMessageHandler, &respond, &setDestructionHandler,
  };
};

HostPluginRegistrar::HostPluginRegistrar(ChannelRegistry& registry)
    : registry(registry),
      registrarHandle{&HostPluginApi::table, this},
      messengerHandle(std::make_unique<VeyrunMessenger>(VeyrunMessenger{this})) {}

HostPluginRegistrar::~HostPluginRegistrar() {
  // Set first: the destruction callback may call back into the table, and must not install
  // handlers or set another callback.
  destroying = true;
  registry.removeHandlersOf(this);
  if (const auto callback = std::exchange(onDestroyed, nullptr)) callback(onDestroyedData);
  registry.removeHandlersOf(this);
}

}  // namespace veyrun
