#pragma once

#include "slam/controllers/RepositoryWifi.h"

namespace veyrun {

class WifiControl;
class WifiStateService;

// The repository's Wi-Fi view on the platform: the name from the Wi-Fi state service, the
// BSSID and the address from the Wi-Fi layer, and joins through that layer, which switch
// Wi-Fi on first when it is off. Without a Wi-Fi layer there is no BSSID or address and
// nothing is joined. UI thread only; both collaborators outlive this object.
class SystemRepositoryWifi final : public RepositoryWifi {
 public:
  SystemRepositoryWifi(WifiStateService& state, WifiControl* wifi);

  [[nodiscard]] QCoro::Task<ConnectedWifi> getConnectedWifi() override;
  [[nodiscard]] QCoro::Task<> connectSlamWifi(QString ssid, QString password) override;

 private:
  WifiStateService& state;
  WifiControl* wifi;
};

}  // namespace veyrun
