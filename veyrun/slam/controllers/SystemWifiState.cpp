#include "slam/controllers/SystemWifiState.h"

#include <QLoggingCategory>
#include <QNetworkInformation>

#include "slam/controllers/WifiControl.h"

namespace veyrun {

namespace {
Q_LOGGING_CATEGORY(lcSystemWifiState, "veyrun.slam.wifistate")
}  // namespace

SystemWifiState::SystemWifiState(WifiControl* wifi) : wifi(wifi) {}

QCoro::Task<bool> SystemWifiState::isOnline() {
  if (!QNetworkInformation::instance() &&
      !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
    qCWarning(lcSystemWifiState) << "No network information backend; counted as offline";
    co_return false;
  }
  co_return QNetworkInformation::instance()->reachability() ==
      QNetworkInformation::Reachability::Online;
}

QCoro::Task<std::optional<QString>> SystemWifiState::getWifiName() {
  if (!wifi) co_return std::nullopt;
  std::optional<QString> name = co_await wifi->currentWifiName();
  if (name) name->remove(QLatin1Char('"'));
  co_return name;
}

}  // namespace veyrun
