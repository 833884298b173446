/*
 * Tracks whether the app is online and which Wi-Fi it is on, and works out whether that Wi-Fi
 * belongs to a scanner. Checks made on request ask the WifiStateService and store the result in
 * `state`; network changes arrive through handleEvent() and end in changed(). The controller can
 * be destroyed during a wait, so coroutines that write `state` afterwards hold a QPointer to it
 * and test that first.
 */
#include "slam/controllers/ConnectionController.h"

#include <memory>

#include <QPointer>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include "slam/controllers/WifiStateService.h"
#include "slam/models/SlamModelTable.h"
#include "utils/Detached.h"
#include "utils/log/LogUtils.h"

namespace veyrun {

namespace {

const QString connectionControllerTag = QStringLiteral("ConnectionController");

// The one installed controller; set once by the entry.
std::unique_ptr<ConnectionController>& installedConnectionController() {
  static std::unique_ptr<ConnectionController> controller;
  return controller;
}

QString netStateText(NetState netState) {
  switch (netState) {
    case NetState::Wifi:
      return QStringLiteral("NetState.wifi");
    case NetState::Mobile:
      return QStringLiteral("NetState.mobile");
    case NetState::None:
      return QStringLiteral("NetState.none");
  }
  return QStringLiteral("NetState.none");
}

// Makes " ab-1" and "AB-1" compare as equal, while a missing name stays distinct from an empty
// one.
std::optional<QString> normalisedName(const std::optional<QString>& name) {
  if (!name) return std::nullopt;
  return name->trimmed().toUpper();
}

// Hands the service's answer to the waiting check by firing its timer early. The service may
// never answer; a late answer finds the timer gone and is dropped.
QCoro::Task<> forwardOnlineAnswer(WifiStateService* service, std::weak_ptr<QTimer> timer,
                                  std::shared_ptr<std::optional<bool>> answer) {
  const bool isOnline = co_await service->isOnline();
  const std::shared_ptr<QTimer> waiting = timer.lock();
  if (!waiting || !waiting->isActive()) co_return;
  *answer = isOnline;
  // A zero delay still goes through the event loop, so the check is already waiting for the
  // timeout when it fires, even if the service answered at once.
  waiting->start(0);
}

}  // namespace

ConnectionController::ConnectionController(WifiStateService& wifiState,
                                           const RegisterReceiver& registerReceiver,
                                           std::chrono::milliseconds onlineLimit, QObject* parent)
    : QObject(parent), wifiState(wifiState), onlineLimit(onlineLimit) {
  registerReceiver(*this);
  // The lambda captures nothing: its parameter lives in the coroutine frame, while a capture would
  // go with the temporary lambda at the end of this statement.
  detach([](QPointer<ConnectionController> self) -> QCoro::Task<> {
    if (self) static_cast<void>(co_await self->getOnline());
  }(this));
}

ConnectionController& ConnectionController::instance() {
  ConnectionController* controller = installedController();
  if (!controller) qFatal("ConnectionController::instance() before install()");
  return *controller;
}

ConnectionController* ConnectionController::installedController() {
  return installedConnectionController().get();
}

void ConnectionController::install(std::unique_ptr<ConnectionController> controller) {
  // Destroys a controller installed before, so references taken from instance() must not be kept
  // across this call.
  installedConnectionController() = std::move(controller);
}

QCoro::Task<std::optional<bool>> ConnectionController::boundedIsOnline() {
  // Shared so that forwardOnlineAnswer() can hold it weakly: the timer goes when this coroutine
  // ends, and a late answer has nothing left to wake.
  auto timer = std::make_shared<QTimer>();
  timer->setSingleShot(true);
  timer->start(onlineLimit);
  auto answer = std::make_shared<std::optional<bool>>();
  detach(forwardOnlineAnswer(&wifiState, timer, answer));
  // The answer may already have come synchronously and restarted the timer at 0.
  co_await qCoro(timer.get(), &QTimer::timeout);
  // Empty when the limit ran out first, which getOnline() tells apart from a plain false.
  co_return *answer;
}

QCoro::Task<bool> ConnectionController::getOnline() {
  QPointer<ConnectionController> self(this);
  const std::optional<bool> answer = co_await boundedIsOnline();
  const bool isOnline = answer.value_or(false);
  if (!self) co_return isOnline;
  state.online = isOnline;
  // On a timeout `online` becomes false, but onlineKnown keeps its earlier value, as nothing was
  // learned.
  if (answer) state.onlineKnown = true;
  co_return isOnline;
}

QCoro::Task<std::optional<QString>> ConnectionController::getCurrentWifi() {
  QPointer<ConnectionController> self(this);
  std::optional<QString> name = co_await wifiState.getWifiName();
  if (!self) co_return name;
  state.currentWifi = name;
  co_return name;
}

QCoro::Task<SlamDeviceType> ConnectionController::getConnectionType() {
  const std::optional<QString> name = co_await getCurrentWifi();
  if (!name) co_return SlamDeviceType::unknown;
  co_return getSlamDeviceType(SlamIdentity{.ssid = name});
}

QCoro::Task<bool> ConnectionController::isConnectingSlamDevice() {
  const SlamDeviceType type = co_await getConnectionType();
  co_return type != SlamDeviceType::unknown;
}

QCoro::Task<bool> ConnectionController::isConnectingCurrentDevice(const BaseSlamDevice* device) {
  // Copied before the first wait: the device may be gone when the name arrives.
  if (!device) return []() -> QCoro::Task<bool> { co_return false; }();
  return matchesCurrentWifi(device->ssid);
}

QCoro::Task<bool> ConnectionController::matchesCurrentWifi(std::optional<QString> ssid) {
  const std::optional<QString> name = co_await getCurrentWifi();
  // No readable Wi-Fi is never a scanner's, even for a device without an SSID.
  if (!name) co_return false;
  co_return normalisedName(name) == normalisedName(ssid);
}

bool ConnectionController::isPellar() const {
  // Answers from the name last stored in `state`, without asking the service.
  return slamWifiConfig().isPellar(state.currentWifi.value_or(QString()));
}

void ConnectionController::handleEvent(const BaseEvent& event) {
  if (const auto* change = dynamic_cast<const NetStateChangeEvent*>(&event)) {
    detach(handleNetState(change->state));
  }
}

QCoro::Task<> ConnectionController::handleNetState(NetState netState) {
  LogUtils::i(connectionControllerTag, QStringLiteral("handleEvent"),
              QStringLiteral("网络切换：") + netStateText(netState));
  QPointer<ConnectionController> self(this);
  switch (netState) {
    case NetState::Wifi: {
      // A scanner's access point counts as offline even when it routes to the internet.
      const bool onScanner = co_await isConnectingSlamDevice();
      if (!self) co_return;
      // The wait above has also stored the new Wi-Fi name through getCurrentWifi(), so only the
      // online flags remain to be set.
      state.online = !onScanner;
      break;
    }
    case NetState::Mobile:
      // Assigning the whole struct also drops the old Wi-Fi name, so isPellar() no longer judges
      // by a network that was left.
      state = {.online = true, .currentWifi = std::nullopt};
      break;
    case NetState::None:
      state = {.online = false, .currentWifi = std::nullopt};
      break;
  }
  // Set after the switch because the whole-struct assignments above reset the fields they do not
  // name.
  state.onlineKnown = true;
  // Emitted for network events only; getOnline() and getCurrentWifi() update `state` silently.
  emit changed();
}

}  // namespace veyrun
