#pragma once

#include <chrono>
#include <optional>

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

// The platform's Wi-Fi control as the scanner controllers use it. UI thread only.
class WifiControl {
 public:
  virtual ~WifiControl() = default;
  // The name of the current Wi-Fi network, none when there is none or it cannot be read.
  [[nodiscard]] virtual QCoro::Task<std::optional<QString>> currentWifiName() = 0;
  // True when the platform reports the network joined.
  [[nodiscard]] virtual QCoro::Task<bool> joinWpa(WifiJoinRequest request) = 0;
};

}  // namespace veyrun
