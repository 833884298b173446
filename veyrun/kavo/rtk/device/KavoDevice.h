#pragma once

#include <memory>

#include <QString>

#include "kavo/rtk/core/RtkProxy.h"
#include "kavo/rtk/core/connection/Connection.h"

namespace kavo {

// A named receiver: the receiver API on a connection of its own. UI thread only.
class KavoDevice final : public RtkProxy {
 public:
  KavoDevice(QString name, std::unique_ptr<Connection> connection, RtkProxyDeps deps);
  ~KavoDevice() override;

  [[nodiscard]] const QString& name() const { return deviceName; }
  // Binds the receiver API to the device's connection and connects; true when connected.
  QCoro::Task<bool> connect();
  // Never fails toward the caller: a failure only reaches the console.
  QCoro::Task<> disconnect();
  [[nodiscard]] veyrun::Broadcast<QString>& data() { return link->data(); }
  [[nodiscard]] veyrun::Broadcast<ConnectState>& connectState() { return link->connectState(); }

  // Whether the APN hint was shown for this device; it is shown once.
  [[nodiscard]] bool apnHintShown() const { return hintShown; }
  void markApnHintShown() { hintShown = true; }

 private:
  QString deviceName;
  std::unique_ptr<Connection> link;
  bool hintShown = false;
};

}  // namespace kavo
