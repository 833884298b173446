/*
 * Turns Wi-Fi change notices into posted events, answers the online question through Qt's network
 * information and reads the network name from the Wi-Fi layer.
 */
#include "slam/controllers/SystemWifiState.h"

#include <QLoggingCategory>
#include <QNetworkInformation>

#include "slam/controllers/WifiControl.h"
#include "utils/Events.h"

namespace veyrun {

namespace {
Q_LOGGING_CATEGORY(lcSystemWifiState, "veyrun.slam.wifistate")
}  // namespace

SystemWifiState::SystemWifiState(WifiControl* wifi, PostEvent post) : wifi(wifi) {
  if (!wifi || !post) return;
  // Whatever the change, the event says Wi-Fi: its receivers read the rest themselves.
  following = QObject::connect(&wifi->notice(), &WifiNotice::changed, &wifi->notice(), [post] {
    post(std::make_shared<NetStateChangeEvent>(NetState::Wifi));
  });
}

SystemWifiState::~SystemWifiState() {
  // The connection's context is the notice object, not this one, so without this it would keep
  // posting after destruction.
  QObject::disconnect(following);
}

QCoro::Task<bool> SystemWifiState::isOnline() {
  if (!QNetworkInformation::instance() &&
      !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
    qCWarning(lcSystemWifiState) << "No network information backend; counted as offline";
    co_return false;
  }
  // Local, Site and Unknown reachability all count as offline.
  co_return QNetworkInformation::instance()->reachability() ==
      QNetworkInformation::Reachability::Online;
}

QCoro::Task<std::optional<QString>> SystemWifiState::getWifiName() {
  if (!wifi) co_return std::nullopt;
  std::optional<QString> name = co_await wifi->currentWifiName();
  // Removes every double quote, inner ones too: "Lab" with its quotes becomes Lab.
  if (name) name->remove(QLatin1Char('"'));
  co_return name;
}

}  // namespace veyrun
