/*
 * Forwards the start interface's calls to two configuration objects obtained from the manager and
 * keeps no settings of its own, so changes made elsewhere show here at once.
 */
#pragma once

#include "kavo/KavoSeams.h"
#include "kavo/data/config/KavoConfigManager.h"

namespace kavo {

// The status-window and first-connection configurations as the module start reads them.
class ModuleStartConfig final : public KavoStartConfig {
 public:
  explicit ModuleStartConfig(KavoConfigManager& manager);

  [[nodiscard]] bool isShow() const override { return window.isShow(); }
  void setShow(bool show) override { window.setShow(show); }
  [[nodiscard]] bool isExpand() const override { return window.isExpand(); }
  void setExpand(bool expand) override { window.setExpand(expand); }
  [[nodiscard]] veyrun::Subscription listenStatusWindow(std::function<void()> onChange) override;
  [[nodiscard]] bool isFirstConnect() const override { return connection.isFirstConnect(); }
  void clearFirstConnect() override { connection.setFirstConnect(false); }

 private:
  // Both objects belong to the manager, which must therefore outlive this one.
  StatusFloatingWindowConfig& window;
  ConnectionConfig& connection;
};

}  // namespace kavo
