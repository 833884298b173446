/*
 * Drives the search for scanners over Bluetooth, the link to one of them, and the reading and
 * changing of its Wi-Fi setup through that link. What QML shows is kept in one State value:
 * methods copy it, change the copy and pass it to setState. onInit starts the adapter poll, the
 * link poll and the result subscription, and onClose ends them for good. Link work runs in
 * coroutines that hold their own shared pointer; the connect, status and network-list reads
 * compare it with `connection` after waiting, so an answer from an ended link is dropped.
 */
#include "ui/addDevice/BtScanController.h"

#include <QBluetoothAddress>
#include <QDebug>
#include <QJsonObject>
#include <QPointer>

#include "app/Messages.h"
#include "slam/controllers/ToastLayer.h"
#include "slam/models/SlamModelTable.h"
#include "slam/service/SorvikApi.h"
#include "ui/addDevice/PermissionRounds.h"
#include "utils/CancelToken.h"
#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

const QString statusTag = QStringLiteral("DeviceWifiStatus");

// Devices compare by their platform identifier: the address where there is one.
QString deviceIdentifier(const QBluetoothDeviceInfo& device) {
  return device.address().isNull() ? device.deviceUuid().toString() : device.address().toString();
}

bool nameIsListed(const QString& name, const QStringList& prefixes) {
  for (const QString& prefix : prefixes) {
    if (name.startsWith(prefix, Qt::CaseSensitive)) return true;
  }
  return false;
}

}  // namespace

BtScanController::BtScanController(BtScanDeps deps, QObject* parent)
    : QObject(parent), deps(std::move(deps)) {}

BtScanController::~BtScanController() {
  // onClose returns at once if it already ran, so an explicit close before destruction does no
  // harm.
  if (started) onClose();
  *alive = false;
}

QStringList BtScanController::deviceNames() {
  QStringList names;
  for (const SlamSettings& model : slamConfigs().all()) names << model.id.toUpper();
  names << QStringLiteral("TRN02K") << QStringLiteral("TRP01K");
  return names;
}

QString BtScanController::passwordInput(const QString& typed) {
  // Stops at the first non-ASCII character, then applies the limit: "abcé1" gives end = 3 and
  // keeps "abc", while 70 ASCII characters are cut to 64.
  qsizetype end = 0;
  while (end < typed.size() && typed.at(end).unicode() < 0x80) ++end;
  return typed.left(std::min(end, passwordLimit));
}

void BtScanController::onInit() {
  if (started) return;
  started = true;
  updateState();
  checkBluetooth();
  armAdapterPoll();
  armPoll();
  resultsSubscription = deps.scanner.listenResults(
      [this](const BleScanSource::Results& results) { onResults(results); });
}

void BtScanController::onClose() {
  if (closed) return;
  // Set before anything is torn down, so that callbacks and resumed coroutines that check it stop
  // instead of arming timers again. It is never cleared, so a closed controller cannot be
  // restarted.
  closed = true;
  cancelTimer(scanFlagTimer);
  cancelTimer(adapterTimer);
  resultsSubscription.cancel();
  deps.scanner.stopScan();
  cancelTimer(pollTimer);
  cancelTimer(listTimer);
  disconnect();
}

void BtScanController::cancelTimer(std::optional<TimerSource::Handle>& handle) {
  if (handle) deps.timers.cancel(*handle);
  // An empty handle means no timer is pending. The timer callbacks likewise reset their handle
  // first, so a timer that has fired is not cancelled later.
  handle.reset();
}

void BtScanController::setState(State next) {
  // The polls write the same values again and again; without this comparison each tick would make
  // every bound QML property re-evaluate.
  if (next == state) return;
  state = std::move(next);
  emit stateChanged();
}

void BtScanController::updateState() {
  State next = state;
  next.bluetoothOn = deps.adapter.currentState() == BluetoothAdapterState::On;
  setState(std::move(next));
}

void BtScanController::checkBluetooth() {
  deps.adapter.addStateListener(
      [this, weak = std::weak_ptr<bool>(alive)](BluetoothAdapterState state) {
        // The weak pointer is tested before any member is touched, because `this` may already be
        // destroyed when the adapter reports a change.
        const auto living = weak.lock();
        if (!living || !*living || closed) return;
        qDebug().noquote() << "[BluetoothHelper]" << bluetoothAdapterStateName(state);
        const bool on = state == BluetoothAdapterState::On;
        State next = this->state;
        next.bluetoothOn = on;
        setState(std::move(next));
        // After the asks ran out, the next "on" asks again.
        if (on && !askingPermission && !permissionGranted) askPermission();
      });
  // An adapter that is already on is asked for right away, without waiting for a state change.
  if (deps.adapter.currentState() == BluetoothAdapterState::On) askPermission();
}

OwnedTask<> BtScanController::askPermission() {
  askingPermission = true;
  // The QPointer turns null when the controller is destroyed, so this check works after a wait
  // without touching `this`. The request is copied into a local for the same reason: the rounds
  // may still hold it when `deps` is gone.
  const std::function<bool()> gone = [self = QPointer<BtScanController>(this)] {
    return !self || self->closed;
  };
  const std::function<QCoro::Task<bool>()> request = deps.requestPermission;
  const bool granted = co_await askPermissionRounds(request, deps.timers, gone);
  if (gone()) co_return;
  permissionGranted = granted;
  askingPermission = false;
}

void BtScanController::scan() {
  if (closed) return;
  // A timer left from an earlier search would otherwise clear the scanning flag in the middle of
  // this one. The flag lasts 16 s against 15 s of searching, so it goes out one second after the
  // search's time is up.
  cancelTimer(scanFlagTimer);
  scanFlagTimer = deps.timers.startSingleShot(scanFlagTime, [this] {
    scanFlagTimer.reset();
    State next = state;
    next.scanning = false;
    setState(std::move(next));
  });
  State next = state;
  next.scanning = true;
  next.found.clear();
  setState(std::move(next));
  deps.scanner.startScan(scanTime);
}

void BtScanController::onResults(const BleScanSource::Results& results) {
  const QStringList prefixes = deviceNames();
  State next = state;
  // Results add to the rows already found and never remove or reorder them, so a row number shown
  // in QML keeps its meaning until scan() clears the list.
  QList<QBluetoothDeviceInfo>& found = next.found;
  for (const QBluetoothDeviceInfo& device : results) {
    if (!nameIsListed(device.name(), prefixes)) continue;
    const QString id = deviceIdentifier(device);
    const bool known = std::any_of(found.cbegin(), found.cend(), [&id](const auto& each) {
      return deviceIdentifier(each) == id;
    });
    if (known) continue;
    found.append(device);
  }
  setState(std::move(next));
}

void BtScanController::connectTo(int row) {
  // `connection` stays set after a failed attempt too, so another scanner can be chosen only once
  // disconnect() has dropped it.
  if (closed || connection || state.connecting || row < 0 || row >= state.found.size()) return;
  connection = std::shared_ptr<BluetoothLEConnection>(deps.makeLink(state.found.at(row)));
  statusFailureLogged = false;
  badIpLogged = false;
  State next = state;
  next.connecting = true;
  next.linkName = connection->name();
  setState(std::move(next));
  runConnect(connection);
}

OwnedTask<> BtScanController::runConnect(std::shared_ptr<BluetoothLEConnection> link) {
  const BleResult<bool> outcome = co_await link->connect();
  // The user may have ended this link, or started another, during the wait; the state then belongs
  // to that later action.
  if (link != connection) co_return;
  if (!outcome.has_value()) {
    LogUtils::i(statusTag, QStringLiteral("connect"), outcome.error().detail);
  }
  // Cleared however the attempt ended, so the close button comes back.
  State next = state;
  next.connecting = false;
  setState(std::move(next));
  // Must follow the clearing of `connecting`, since the list read is refused while that flag is
  // set.
  getDeviceWifiScanResult();
}

void BtScanController::disconnect() {
  if (connection) connection->disconnect();
  // Dropping the pointer is what makes waiting coroutines see that their link has ended; they keep
  // the object alive through their own copies. The found scanners and the two text fields are left
  // as they were.
  connection.reset();
  networks.clear();
  State next = state;
  next.linkName.reset();
  next.wifiStatus.reset();
  next.wifiSsids.clear();
  next.history.clear();
  next.connecting = false;
  setState(std::move(next));
}

void BtScanController::closeLink() {
  disconnect();
  scan();
}

void BtScanController::armAdapterPoll() {
  adapterTimer = deps.timers.startSingleShot(adapterPeriod, [this] {
    adapterTimer.reset();
    updateState();
    armAdapterPoll();
  });
}

void BtScanController::armPoll() {
  pollTimer = deps.timers.startSingleShot(pollPeriod, [this] {
    pollTimer.reset();
    onPollTick();
    // The timer is single-shot and armed again after each tick, unless the tick led to a close.
    if (!closed) armPoll();
  });
}

void BtScanController::onPollTick() {
  if (!connection) return;
  ++pollCount;
  // A link without the provisioning service has nothing to poll.
  if (!connection->service()) return;
  checkWifiStatus(connection);
  // Only ticks with a link are counted, and the count runs on from one link to the next. Counts
  // 10, 20 and 30 read the list, so a new link taken at count 7 gets its first polled read on its
  // third tick.
  if (pollCount % listEvery == 0) getDeviceWifiScanResult();
}

OwnedTask<> BtScanController::checkWifiStatus(std::shared_ptr<BluetoothLEConnection> link) {
  const BleResult<std::optional<DeviceWiFiStatus>> read = co_await link->getWiFiStatus();
  if (link != connection) co_return;
  if (!read.has_value()) {
    // A scanner out of range fails every second; once per link is enough to see it.
    logOncePerLink(statusFailureLogged, QStringLiteral("_checkWifiStatus"), read.error().detail);
    co_return;
  }
  // A read that succeeds without a status leaves the last one on display.
  if (!read.value()) co_return;
  const DeviceWiFiStatus status = *read.value();
  State next = state;
  next.wifiStatus = status;
  setState(std::move(next));
  const QString address = status.ip.value_or(QString()).trimmed();
  if (address.isEmpty()) co_return;
  co_await askSerial(std::move(link), address);
}

OwnedTask<> BtScanController::askSerial(std::shared_ptr<BluetoothLEConnection> link,
                                        QString address) {
  SorvikApi api(deps.http, deps.api);
  api.setIp(address);
  // An address the client does not take would leave the request on the generation's default
  // address, a scanner this link never named.
  if (!api.address()) {
    logOncePerLink(badIpLogged, QStringLiteral("_checkWifiStatus"),
                   QStringLiteral("status.ip is no address: ") + address);
    co_return;
  }
  CancelToken token;
  // A scanner that is not reachable from this computer's network would hold the request open;
  // after one second the token cancels it.
  const TimerSource::Handle limit = deps.timers.startSingleShot(
      serialLimit, [token]() mutable { token.cancel(QStringLiteral("cancel")); });
  const ResultData result = co_await api.getSnCode(token);
  deps.timers.cancel(limit);
  LogUtils::i(statusTag, QStringLiteral("_checkWifiStatus"),
              QStringLiteral("Get SN:") + result.toString());
  if (!result.isSuccess() || !result.data) co_return;
  const QString serial = result.data->toObject().value(QStringLiteral("serialNo")).toString();
  // The advertised name must equal the serial number, so another device answering at that address
  // is not stored under this scanner's name. A missing field or a body that is no object gives an
  // empty string and stops here as well.
  if (serial.isEmpty() || serial != link->name()) co_return;
  deps.knownDevices.addDeviceByIP(*api.address(), link->name());
}

void BtScanController::logOncePerLink(bool& logged, const QString& operation,
                                      const QString& message) {
  if (logged) return;
  logged = true;
  LogUtils::i(statusTag, operation, message);
}

void BtScanController::getDeviceWifiScanResult() {
  // The loading flag stays up for a second after each read, so polls and button presses in that
  // time are dropped, not queued.
  if (closed || state.connecting || state.loadingWifiList) return;
  refreshWifiList();
}

OwnedTask<> BtScanController::refreshWifiList() {
  State loading = state;
  loading.loadingWifiList = true;
  setState(std::move(loading));
  if (const std::shared_ptr<BluetoothLEConnection> link = connection) {
    const BleResult<QList<DeviceWiFiResult>> read = co_await link->getWiFiList();
    if (!read.has_value()) {
      LogUtils::i(statusTag, QStringLiteral("getDeviceWifiScanResult"), read.error().detail);
    } else if (link == connection) {
      // The network the scanner is on is shown apart from the list: with status "Lab", the rows
      // "Lab" and "Guest" leave "Guest". A failed read skips this and keeps the earlier rows.
      const auto& wifiStatus = state.wifiStatus;
      QList<DeviceWiFiResult> rows;
      for (const DeviceWiFiResult& row : read.value()) {
        if (!wifiStatus || row.ssid != wifiStatus->ssid.value_or(QString())) rows.append(row);
      }
      networks = rows;
    }
  } else {
    networks.clear();
  }
  // Copied afresh, because other methods may have changed the state during the wait; writing back
  // `loading` would undo their changes.
  State next = state;
  next.wifiSsids.clear();
  for (const DeviceWiFiResult& row : networks) next.wifiSsids << row.ssid;
  // After a close no timer is armed to clear the flag, so it is cleared here.
  if (closed) next.loadingWifiList = false;
  setState(std::move(next));
  if (closed) co_return;
  listTimer = deps.timers.startSingleShot(listSpacing, [this] {
    listTimer.reset();
    State next = state;
    next.loadingWifiList = false;
    setState(std::move(next));
  });
}

void BtScanController::getWifiHistory() {
  readWifiHistory();
}

OwnedTask<> BtScanController::readWifiHistory() {
  QList<DeviceWiFiHistory> entries;
  if (const std::shared_ptr<BluetoothLEConnection> link = connection) {
    const BleResult<QList<DeviceWiFiHistory>> read = co_await link->getWiFiHistory();
    if (read.has_value()) entries = read.value();
  }
  State next = state;
  next.history = entries;
  setState(std::move(next));
  // Emitted after a failed read or without a link too, with an empty history, so the waiting
  // dialog still opens.
  emit wifiHistoryRead();
}

void BtScanController::forgetNetwork(int row) {
  if (!connection || row < 0 || row >= state.history.size()) return;
  // The entry is passed by value, as the re-read replaces the history list it came from.
  removeAndReread(state.history.at(row));
}

OwnedTask<> BtScanController::removeAndReread(DeviceWiFiHistory entry) {
  const std::shared_ptr<BluetoothLEConnection> link = connection;
  co_await link->removeWifiHistory(entry);
  co_await readWifiHistory();
}

void BtScanController::selectNetwork(int row) {
  if (!connection || row < 0 || row >= state.history.size()) return;
  // Link and index are parameters, not captures: a coroutine copies its parameters into its frame,
  // while captures would die with this temporary lambda at the first wait. The index sent is the
  // saved entry's own, which need not equal the row.
  [](std::shared_ptr<BluetoothLEConnection> link, int index) -> QCoro::Task<> {
    const BleResult<void> written = co_await link->connectById(index);
    static_cast<void>(written);
  }(connection, state.history.at(row).index);
}

void BtScanController::confirmWifi(const QString& ssid, const QString& password) {
  // A result that comes after the link has gone is dropped.
  if (!connection) return;
  sendWifi(ssid, password);
}

OwnedTask<> BtScanController::sendWifi(QString ssid, QString password) {
  const std::shared_ptr<BluetoothLEConnection> link = connection;
  const BleResult<void> written = co_await link->connectWiFi(ssid, password);
  // Success shows no message here; the polled status tells which network the scanner is on.
  if (written.has_value()) co_return;
  deps.toasts.showToast(
      Messages::text(QStringLiteral("operationFailed"), QStringLiteral("Operation failed!")));
}

void BtScanController::fillCurrentWifiName() {
  readCurrentWifiName();
}

OwnedTask<> BtScanController::readCurrentWifiName() {
  const std::optional<QString> name = co_await deps.currentWifiName();
  if (!name) co_return;
  QString bare = *name;
  // A name delivered as "Lab" with its quotes becomes plain Lab; if nothing remains, the field
  // keeps its text.
  bare.remove(QLatin1Char('"'));
  if (!bare.isEmpty()) setWifiNameField(bare);
}

void BtScanController::setWifiNameField(const QString& text) {
  State next = state;
  next.nameField = text;
  setState(std::move(next));
}

void BtScanController::setPasswordField(const QString& text) {
  // The field compares its text with the kept one and drops what was refused.
  State next = state;
  next.pwdField = passwordInput(text);
  setState(std::move(next));
}

QString BtScanController::connectionName() const {
  return state.linkName.value_or(QString());
}

QString BtScanController::statusSsid() const {
  return state.wifiStatus ? state.wifiStatus->ssid.value_or(QString()) : QString();
}

QString BtScanController::statusIpText() const {
  // Without an SSID the text is empty; with an SSID but no IP yet it is the waiting message.
  if (!state.wifiStatus || statusSsid().isEmpty()) return {};
  const QString ip = state.wifiStatus->ip.value_or(QString());
  if (!ip.isEmpty()) return ip;
  return Messages::text(QStringLiteral("connectGettingIP"),
                        QStringLiteral("Getting IP address..."));
}

QStringList BtScanController::deviceList() const {
  QStringList names;
  // Same order as `found`, because QML passes the row back to connectTo.
  for (const QBluetoothDeviceInfo& device : state.found) names << device.name();
  return names;
}

QStringList BtScanController::historySsids() const {
  QStringList ssids;
  for (const DeviceWiFiHistory& entry : state.history) ssids << entry.ssid;
  return ssids;
}

}  // namespace veyrun
