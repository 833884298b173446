#include "slam/controllers/SystemRepositoryWifi.h"

#include "slam/controllers/WifiControl.h"
#include "slam/controllers/WifiStateService.h"
#include "utils/log/LogUtils.h"

namespace veyrun {

SystemRepositoryWifi::SystemRepositoryWifi(WifiStateService& state, WifiControl* wifi)
    : state(state), wifi(wifi) {}

QCoro::Task<ConnectedWifi> SystemRepositoryWifi::getConnectedWifi() {
  // In the order the platform's helper reads them: BSSID, name, address.
  ConnectedWifi connected;
  if (wifi) connected.bssid = co_await wifi->currentBssid();
  connected.wifi = co_await state.getWifiName();
  if (wifi) connected.wifiIP = co_await wifi->currentIpv4Address();
  co_return connected;
}

QCoro::Task<> SystemRepositoryWifi::connectSlamWifi(QString ssid, QString password) {
  if (!wifi) co_return;
  // Awaited into a name first: GCC 12 never frees the frame of a coroutine whose
  // if-condition awaits.
  const bool enabled = co_await wifi->isWifiEnabled();
  if (!enabled) {
    LogUtils::i(QStringLiteral("SlamRepository"), QStringLiteral("connectSlamWifi"),
                QStringLiteral("Wi-Fi is off; switching it on"));
    static_cast<void>(co_await wifi->enableWifi());
  }
  WifiJoinRequest join{.ssid = ssid, .password = std::move(password)};
  const bool joined = co_await wifi->joinWpa(std::move(join));
  // The SSID only: the password never reaches a log.
  LogUtils::i(QStringLiteral("SlamRepository"), QStringLiteral("connectSlamWifi"),
              (joined ? QStringLiteral("joined ") : QStringLiteral("could not join ")) + ssid);
}

}  // namespace veyrun
