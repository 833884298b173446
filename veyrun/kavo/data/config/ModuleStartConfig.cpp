#include "kavo/data/config/ModuleStartConfig.h"

namespace kavo {

ModuleStartConfig::ModuleStartConfig(KavoConfigManager& manager)
    // Both load without waiting and never fail.
    : window(**manager.get<StatusFloatingWindowConfig>()),
      connection(**manager.get<ConnectionConfig>()) {}

veyrun::Subscription ModuleStartConfig::listenStatusWindow(std::function<void()> onChange) {
  return window.changed([fn = std::move(onChange)](StatusFloatingWindowConfig&) { fn(); });
}

}  // namespace kavo
