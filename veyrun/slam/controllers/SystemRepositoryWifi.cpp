#include "slam/controllers/SystemRepositoryWifi.h"

#include "slam/controllers/WifiControl.h"
#include "slam/controllers/WifiStateService.h"
#include "utils/log/LogUtils.h"

namespace veyrun {

SystemRepositoryWifi::SystemRepositoryWifi(WifiStateService& state, WifiControl* wifi)
    : state(state), wifi(wifi) {}

QCoro::Task<ConnectedWifi> SystemRepositoryWifi::getConnectedWifi() {
  std::optional<QString> name = co_await state.getWifiName();
  co_return ConnectedWifi{.wifi = std::move(name), .bssid = std::nullopt, .wifiIP = std::nullopt};
}

QCoro::Task<> SystemRepositoryWifi::connectSlamWifi(QString ssid, QString password) {
  if (!wifi) co_return;
  WifiJoinRequest join{.ssid = ssid, .password = std::move(password)};
  const bool joined = co_await wifi->joinWpa(std::move(join));
  // The SSID only: the password never reaches a log.
  LogUtils::i(QStringLiteral("SlamRepository"), QStringLiteral("connectSlamWifi"),
              (joined ? QStringLiteral("joined ") : QStringLiteral("could not join ")) + ssid);
}

}  // namespace veyrun
