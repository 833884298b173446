/*
 * Drives one Bluetooth LE connection by hand and lists what it reports. A pick retires the current
 * connection, wraps the device into a new one, listens to its text and then connects; each line
 * goes through updateText into the received model. The button slots start the awaitable methods
 * detached. What the page binds to sits in one State value, changed by editing a copy and passing
 * it to setState.
 */
#include "ui/bluetooth/SlamBtDebugController.h"

#include <QLoggingCategory>
#include <QPointer>

#include "slam/service/SlamBtManager.h"
#include "utils/Detached.h"

namespace veyrun {
namespace {
Q_LOGGING_CATEGORY(lcSlamBtDebug, "veyrun.debug.slambt", QtInfoMsg)

QString listText(const QList<DeviceWiFiResult>& networks) {
  QStringList texts;
  texts.reserve(networks.size());
  for (const DeviceWiFiResult& network : networks) texts.append(network.toString());
  // Two networks give "[a, b]", no network gives "[]".
  return QLatin1Char('[') + texts.join(QStringLiteral(", ")) + QLatin1Char(']');
}
}  // namespace

SlamBtDebugController::SlamBtDebugController(const SlamBtManager& manager, QObject* parent)
    : QObject(parent), manager(manager) {
  // The callback reads `filter` at each call; `filter` is declared before `received`, so it is
  // also destroyed after it.
  received.setFilter([this](const QString& text) { return filter.passes(text); });
  state.ggaOnly = filter.includes().contains(QStringLiteral("$GPGGA"));
}

void SlamBtDebugController::setState(State next) {
  // An equal state emits nothing, so a QML field writing back the value it is bound to ends the
  // round trip here.
  if (next == state) return;
  state = std::move(next);
  emit stateChanged();
}

SlamBtDebugController::~SlamBtDebugController() {
  // Listening stops first, so text sent during the disconnect can't reach a controller that is
  // being destroyed.
  textSubscription = {};
  if (connection) connection->disconnect();
}

QString SlamBtDebugController::title() const {
  return state.deviceName.value_or(QStringLiteral("无设备"));
}

void SlamBtDebugController::setAutoScroll(bool on) {
  State next = state;
  next.autoScroll = on;
  setState(std::move(next));
}

void SlamBtDebugController::setGgaOnly(bool on) {
  if (ggaOnly() == on) return;
  filter.setGgaOnly(on);
  // Lines already received were judged under the old rule and have to be tested again.
  received.refilter();
  State next = state;
  // Read back from the filter instead of copying `on`, so the switch shows what the filter really
  // includes.
  next.ggaOnly = filter.includes().contains(QStringLiteral("$GPGGA"));
  setState(std::move(next));
}

void SlamBtDebugController::setWifiName(const QString& name) {
  State next = state;
  next.ssid = name;
  setState(std::move(next));
}

void SlamBtDebugController::setPassword(const QString& text) {
  State next = state;
  next.passphrase = text;
  setState(std::move(next));
}

void SlamBtDebugController::updateText(const QString& text) {
  received.append(BluetoothMsg{.text = text, .type = receivedType(text)});
  emit receivedAdded();
}

void SlamBtDebugController::retireConnection() {
  if (!connection) return;
  textSubscription = {};
  connection->disconnect();
  // The move leaves `connection` null, which the early returns in the other methods rely on until
  // a new one is assigned.
  retired.push_back(std::move(connection));
}

void SlamBtDebugController::pick(const QBluetoothDeviceInfo& device) {
  detach(connectTo(device));
}

OwnedTask<> SlamBtDebugController::connectTo(QBluetoothDeviceInfo device) {
  retireConnection();
  connection = manager.warp(device);
  State next = state;
  next.deviceName = connection->name();
  setState(std::move(next));
  qCInfo(lcSlamBtDebug).noquote() << "[bluetooth] 初始化连接";
  // Listening starts before the connect so that lines sent during the attempt are shown too.
  textSubscription = connection->data().listen([this](const QString& text) { updateText(text); });
  // A second pick during the wait moves this connection to `retired` without deleting it, so the
  // attempt ends on a living object.
  const QPointer<BluetoothLEConnection> attempt(connection.get());
  // Its result is not used: the link's own lines tell how far it got.
  auto connected = co_await attempt->connect();
  static_cast<void>(connected);
}

void SlamBtDebugController::list() {
  detach(showWiFiList());
}
void SlamBtDebugController::status() {
  detach(readStatus());
}
void SlamBtDebugController::reconnect() {
  detach(sendReconnect());
}
void SlamBtDebugController::history() {
  detach(readHistory());
}
void SlamBtDebugController::set() {
  detach(sendWiFi());
}

OwnedTask<> SlamBtDebugController::showWiFiList() {
  if (!connection) {
    updateText(QStringLiteral("null"));
    co_return;
  }
  auto networks = co_await connection->getWiFiList();
  if (!networks) {
    // A failed read goes to the log only; this method adds no line to the received box for it.
    qCWarning(lcSlamBtDebug).noquote() << "getWiFiList:" << networks.error().detail;
    co_return;
  }
  updateText(listText(*networks));
}

OwnedTask<> SlamBtDebugController::readStatus() {
  if (!connection) co_return;
  auto answer = co_await connection->getWiFiStatus();
  // The answer is dropped; the page shows what arrives through the text subscription.
  static_cast<void>(answer);
}

OwnedTask<> SlamBtDebugController::sendReconnect() {
  if (!connection) co_return;
  auto done = co_await connection->wifiReconnect();
  static_cast<void>(done);
}

OwnedTask<> SlamBtDebugController::readHistory() {
  if (!connection) co_return;
  auto answer = co_await connection->getWiFiHistory();
  static_cast<void>(answer);
}

OwnedTask<> SlamBtDebugController::sendWiFi() {
  // The same condition as canSet, repeated for calls that don't come from the button. An empty
  // passphrase is let through.
  if (!connection || state.ssid.isEmpty()) co_return;
  auto done = co_await connection->connectWiFi(state.ssid, state.passphrase);
  static_cast<void>(done);
}

}  // namespace veyrun
