#pragma once

#include <chrono>
#include <optional>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace veyrun {

// A WPA network to join. The values travel as they are to the platform's Wi-Fi layer (never
// through a shell, a command line or a log).
struct WifiJoinRequest {
  QString ssid;
  QString password;
  // Join once: the platform does not keep the network for later.
  bool joinOnce = true;
  // A scanner's access point has no internet; the platform must not reject it for that.
  bool withInternet = false;
  std::chrono::milliseconds timeout{10000};
};

// Tells that the computer's connectivity or its Wi-Fi link changed: one `changed` per change.
class WifiNotice : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 signals:
  void changed();
};

// The platform's Wi-Fi control as the scanner controllers and the network state use it. UI
// thread only.
class WifiControl {
 public:
  virtual ~WifiControl() = default;
  // The name of the current Wi-Fi network, none when there is none or it cannot be read.
  [[nodiscard]] virtual QCoro::Task<std::optional<QString>> currentWifiName() = 0;
  // The BSSID of the current access point ("AA:BB:CC:DD:EE:FF"), none without one.
  [[nodiscard]] virtual QCoro::Task<std::optional<QString>> currentBssid() = 0;
  // The computer's IPv4 address on the current Wi-Fi ("192.168.1.23"), none without one.
  [[nodiscard]] virtual QCoro::Task<std::optional<QString>> currentIpv4Address() = 0;
  // True when the platform has Wi-Fi switched on; false without Wi-Fi.
  [[nodiscard]] virtual QCoro::Task<bool> isWifiEnabled() = 0;
  // Asks the platform to switch Wi-Fi on; true when it took the request.
  [[nodiscard]] virtual QCoro::Task<bool> enableWifi() = 0;
  // True when the platform reports the network joined.
  [[nodiscard]] virtual QCoro::Task<bool> joinWpa(WifiJoinRequest request) = 0;
  // The connectivity notices; lives as long as this control.
  [[nodiscard]] virtual WifiNotice& notice() = 0;
};

}  // namespace veyrun
