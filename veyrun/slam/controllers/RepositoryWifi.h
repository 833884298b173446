#pragma once

#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

namespace veyrun {

// The Wi-Fi the computer is joined to, as far as the platform tells.
struct ConnectedWifi {
  std::optional<QString> wifi;
  std::optional<QString> bssid;
  std::optional<QString> wifiIP;
};

// What the scanner repository asks of the Wi-Fi state service beyond the connection
// controller's view. UI thread only.
class RepositoryWifi {
 public:
  virtual ~RepositoryWifi() = default;
  // The current Wi-Fi's name (without double quotes), BSSID and the computer's address on it.
  [[nodiscard]] virtual QCoro::Task<ConnectedWifi> getConnectedWifi() = 0;
  // Asks the platform to join a scanner's access point. The values go to the Wi-Fi layer as
  // they stand: never through a shell, a command line or a log.
  [[nodiscard]] virtual QCoro::Task<> connectSlamWifi(QString ssid, QString password) = 0;

 protected:
  RepositoryWifi() = default;
  RepositoryWifi(const RepositoryWifi&) = default;
  RepositoryWifi& operator=(const RepositoryWifi&) = default;
};

}  // namespace veyrun
