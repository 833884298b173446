#pragma once

#include "slam/controllers/RepositoryWifi.h"

namespace veyrun {

class WifiControl;
class WifiStateService;

// The repository's Wi-Fi view on the platform: the name from the Wi-Fi state service (the
// platform gives no BSSID or address here), joins through the Wi-Fi layer. Without a Wi-Fi
// layer nothing is joined. UI thread only; both collaborators outlive this object.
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
