/*
 * Drives a scanner's Wi-Fi setup over a GATT link with coroutines that are meant to run on one
 * thread. connect() brings up the link, follows its state, and lets discovery fill
 * provisioningService; each Wi-Fi operation first looks up its characteristic there and finishes
 * early when it is absent. Long answers are gathered chunk by chunk with a timed pause between
 * reads, then decoded as UTF-8 and parsed. The object may be destroyed while a coroutine is
 * suspended, so code that touches members after an await first checks a QPointer taken before it.
 */
#include "slam/service/BluetoothLEConnection.h"

#include <coroutine>

#include <QLoggingCategory>
#include <QPointer>

#include "kavo/common/log/LogWriteExt.h"
#include "slam/service/WifiConfigCommand.h"
#include "slam/service/WifiProvisioningText.h"
#include "utils/Detached.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(bleLog, "veyrun.slam.ble")

// Resumes the awaiting coroutine once `delay` has passed on `timers`.
struct TimerWait {
  // Held by reference, so the timer source must outlive the wait.
  TimerSource& timers;
  std::chrono::milliseconds delay;

  // Suspends even for a zero delay, so the coroutine goes on only from the timer callback.
  [[nodiscard]] bool await_ready() const noexcept { return false; }
  // The timer is not tied to the connection that awaits it: the coroutine resumes even if that
  // object has gone meanwhile, which is why callers check their QPointer straight after the wait.
  void await_suspend(std::coroutine_handle<> waiting) const {
    (void)timers.startSingleShot(delay, [waiting] { waiting.resume(); });
  }
  void await_resume() const noexcept {}
};

QString boolText(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

// T cannot be deduced from the arguments, so callers name it. The detail joins operation and
// platform reason, as in "connectWiFi: " followed by the link's text.
template <class T>
BleResult<T> bleFailure(BleErrorCode code, const QString& what, const GattError& error) {
  return failure(code, what + QStringLiteral(": ") + error.detail);
}

// Lives at namespace scope because it is returned when the object, and with it every member, is
// already gone.
const QString linkClosed = QStringLiteral("the connection object is gone");

}  // namespace

BluetoothLEConnection::BluetoothLEConnection(QString name, std::unique_ptr<GattLink> link,
                                             TimerSource& timers, const DecodeManager& decoders,
                                             QObject* parent)
    : QObject(parent),
      deviceName(std::move(name)),
      link(std::move(link)),
      timers(timers),
      reader(decoders) {}

BluetoothLEConnection::~BluetoothLEConnection() = default;

QCoro::Task<BleResult<bool>> BluetoothLEConnection::connect() {
  // A second call while the first is suspended stops here, so there is one connect attempt and one
  // state subscription at a time.
  if (connected || connecting) co_return true;
  connecting = true;
  // Must be taken before the first await: it turns null when the object is destroyed, while `this`
  // would dangle unnoticed.
  const QPointer<BluetoothLEConnection> self(this);
  const GattResult<void> linked = co_await link->connectDevice();
  if (!self) co_return false;
  if (!linked) {
    const GattErrorCode code = linked.error().code;
    // Without an adapter no discovery can run either: that ends like a time-out.
    if (code == GattErrorCode::timedOut || code == GattErrorCode::noAdapter) {
      // Only this path clears the flag, so connect() can be tried again after it. Once discovery
      // has been started, later calls return true at once.
      connecting = false;
      co_return false;
    }
    // Other link errors are just logged; discovery still runs and its outcome decides the result.
    qCDebug(bleLog).noquote() << "connect:" + linked.error().detail;
  }
  stateSubscription =
      link->listenConnectionState([this](GattConnectionState state) { onConnectionState(state); });
  // Applies the present state by hand, since the link may have connected before the listener was
  // in place. If the listener reports the same state too, onConnectionState() ignores the repeat.
  onConnectionState(link->connectionState());
  const BleResult<void> discovered = co_await subscriptionEvent();
  if (!self) co_return false;
  // The error is wrapped again because a result without a value cannot be returned as one holding
  // a bool.
  if (!discovered) co_return tl::unexpected(discovered.error());
  co_return false;
}

// The state listener is cancelled before the link drops, so onConnectionState() does not hear of
// this disconnect; the flag and the MTU subscription are therefore reset here. provisioningService
// keeps what discovery found.
void BluetoothLEConnection::disconnect() {
  stateSubscription.cancel();
  mtuSubscription.cancel();
  link->disconnectDevice();
  connected = false;
}

void BluetoothLEConnection::onConnectionState(GattConnectionState state) {
  if (state == GattConnectionState::disconnected) {
    connected = false;
    mtuSubscription.cancel();
    return;
  }
  // Intermediate states and repeated "connected" reports end here, so one connection gets one MTU
  // listener and one MTU request.
  if (state != GattConnectionState::connected || connected) return;
  connected = true;
  qCDebug(bleLog).noquote() << "mtu:" + QString::number(link->mtu());
  mtuSubscription = link->listenMtu(
      [](int value) { qCDebug(bleLog).noquote() << "mtu:" + QString::number(value); });
  // Detached because this is a plain callback that cannot await; nothing else waits for the MTU
  // answer.
  detach(askForMtu());
}

QCoro::Task<> BluetoothLEConnection::askForMtu() {
  const QPointer<BluetoothLEConnection> self(this);
  const GattResult<int> granted = co_await link->requestMtu(mtu);
  if (!self) co_return;
  // A refusal leaves the negotiated MTU in place.
  qCDebug(bleLog).noquote() << "requestMtu:" +
                                   (granted ? QString::number(*granted) : granted.error().detail);
}

// Looks for the provisioning service among those the link finds. Finding none is still a success:
// provisioningService stays empty and the Wi-Fi operations then do nothing. Characteristics are
// only logged here; no notifications are turned on.
QCoro::Task<BleResult<void>> BluetoothLEConnection::subscriptionEvent() {
  const QPointer<BluetoothLEConnection> self(this);
  updateInfo(QStringLiteral("discover services..."));
  const GattResult<std::vector<GattService>> services = co_await link->discoverServices();
  if (!self) co_return failure(BleErrorCode::discoveryFailed, linkClosed);
  if (!services) {
    co_return bleFailure<void>(BleErrorCode::discoveryFailed, QStringLiteral("discover services"),
                               services.error());
  }
  updateInfo(QStringLiteral("subscribe services..."));
  for (const GattService& found : *services) {
    updateInfo(QStringLiteral("subscribe service ") + found.uuid);
    // Stores a copy, as the discovered list ends with this coroutine. Should the UUID occur twice,
    // the last one stays.
    if (found.uuid == provisioning::serviceUuid) provisioningService = found;
    for (const GattCharacteristic& each : found.characteristics) {
      qCDebug(bleLog).noquote() << QStringLiteral("[bluetooth] 服务,notify:") + each.uuid + " " +
                                       boolText(each.properties.notify) +
                                       ", write:" + boolText(each.properties.canWrite()) + " ";
    }
  }
  co_return {};
}

// The records the reader may return are dropped; the text then goes to the log and to the
// listeners of data().
void BluetoothLEConnection::updateInfo(const QString& text) {
  (void)reader.onReceivedData(text);
  kavo::writeRtkLog(*this, text, QStringLiteral("updateInfo"));
  progress.add(text);
}

// Gives nothing until discovery has found the service, so this one check covers both an early call
// and a scanner without the characteristic.
std::optional<GattCharacteristic> BluetoothLEConnection::characteristic(QStringView uuid) const {
  if (!provisioningService) return std::nullopt;
  return findCharacteristic(*provisioningService, uuid.toString());
}

// Reads the same characteristic until a chunk is shorter than readChunkLimit. A text of 1100 bytes
// arrives as 511, 511 and 78, and the third read ends it. One of exactly 1022 bytes needs a
// further, empty read to show its end. The uuid is taken by value so that it lives in the
// coroutine frame across the awaits.
QCoro::Task<BleResult<QString>> BluetoothLEConnection::readChunked(QString uuid) {
  const QPointer<BluetoothLEConnection> self(this);
  const QString service = provisioning::serviceUuid.toString();
  // All chunks are joined before decoding: a character may span two of them.
  QByteArray bytes;
  for (;;) {
    const GattResult<QByteArray> chunk = co_await link->read(service, uuid);
    if (!self) co_return failure(BleErrorCode::readFailed, linkClosed);
    if (!chunk)
      co_return bleFailure<QString>(BleErrorCode::readFailed, "read " + uuid, chunk.error());
    qCDebug(bleLog).noquote() << (chunk->isEmpty() ? QStringLiteral("StringBuffer:null")
                                                   : QStringLiteral("StringBuffer:length:%1 mtu:%2")
                                                         .arg(chunk->size())
                                                         .arg(readChunkLimit));
    bytes += *chunk;
    // Checked after appending: 128 full chunks make 65408 bytes and pass, the 129th makes 65919
    // and fails.
    if (bytes.size() > maxTextBytes) {
      co_return failure(BleErrorCode::textTooLong,
                        QStringLiteral("read %1: more than %2 bytes").arg(uuid).arg(maxTextBytes));
    }
    co_await TimerWait{timers, chunkPause};
    if (!self) co_return failure(BleErrorCode::readFailed, linkClosed);
    // Tested after the pause, so the last chunk is followed by a pause too.
    if (chunk->size() < readChunkLimit) break;
  }
  std::optional<QString> text = decodeStrictUtf8(bytes);
  if (!text) co_return failure(BleErrorCode::notUtf8, "read " + uuid + ": not UTF-8");
  co_return std::move(*text);
}

// Needs no QPointer: after the await only the result and the by-value uuid are read, no member.
// Without a response, success says nothing about whether the scanner carried out the command.
QCoro::Task<BleResult<void>> BluetoothLEConnection::writeCommand(QString uuid, QString command) {
  const GattResult<void> written = co_await link->write(
      provisioning::serviceUuid.toString(), uuid, command.toUtf8(), GattWriteMode::withoutResponse);
  if (!written)
    co_return bleFailure<void>(BleErrorCode::writeFailed, "write " + uuid, written.error());
  co_return {};
}

// The counterpart of writeCommand() for detached use: no caller receives the result, so a failure
// is logged here. It touches no member after the await.
QCoro::Task<> BluetoothLEConnection::writeUnawaited(QString uuid, QString command) {
  const GattResult<void> written = co_await link->write(
      provisioning::serviceUuid.toString(), uuid, command.toUtf8(), GattWriteMode::withoutResponse);
  if (!written) {
    qCWarning(bleLog).noquote() << "BLE write to" << uuid << "failed:" << written.error().detail;
  }
}

QCoro::Task<BleResult<std::optional<DeviceWiFiStatus>>> BluetoothLEConnection::getWiFiStatus() {
  using Status = std::optional<DeviceWiFiStatus>;
  if (!characteristic(provisioning::wifiStatusUuid)) co_return Status();
  const QPointer<BluetoothLEConnection> self(this);
  const QString uuid = provisioning::wifiStatusUuid.toString();
  // A single read, unlike the lists: the status is not put together from chunks.
  const GattResult<QByteArray> read =
      co_await link->read(provisioning::serviceUuid.toString(), uuid);
  if (!self) co_return failure(BleErrorCode::readFailed, linkClosed);
  if (!read) co_return bleFailure<Status>(BleErrorCode::readFailed, "read " + uuid, read.error());
  const std::optional<QString> text = decodeStrictUtf8(*read);
  if (!text) co_return failure(BleErrorCode::notUtf8, "read " + uuid + ": not UTF-8");
  co_return parseWifiStatus(*text);
}

QCoro::Task<BleResult<QList<DeviceWiFiResult>>> BluetoothLEConnection::getWiFiList() {
  using List = QList<DeviceWiFiResult>;
  if (!characteristic(provisioning::wifiListUuid)) co_return List();
  const QPointer<BluetoothLEConnection> self(this);
  const QString uuid = provisioning::wifiListUuid.toString();
  // Written with response, so reading starts only after the scanner has acknowledged the request.
  // The list is then read from the same characteristic.
  const GattResult<void> asked =
      co_await link->write(provisioning::serviceUuid.toString(), uuid, QByteArrayLiteral("scan"),
                           GattWriteMode::withResponse);
  if (!self) co_return failure(BleErrorCode::writeFailed, linkClosed);
  if (!asked) co_return bleFailure<List>(BleErrorCode::writeFailed, "write " + uuid, asked.error());
  const BleResult<QString> text = co_await readChunked(uuid);
  if (!text) co_return tl::unexpected(text.error());
  co_return parseWifiList(*text);
}

QCoro::Task<BleResult<QList<DeviceWiFiHistory>>> BluetoothLEConnection::getWiFiHistory() {
  using List = QList<DeviceWiFiHistory>;
  if (!characteristic(provisioning::wifiHistoryUuid)) co_return List();
  // No QPointer is needed here: readChunked() reports a vanished object as an error, and no member
  // is used afterwards.
  const BleResult<QString> text = co_await readChunked(provisioning::wifiHistoryUuid.toString());
  if (!text) co_return tl::unexpected(text.error());
  co_return parseWifiHistory(*text);
}

QCoro::Task<BleResult<void>> BluetoothLEConnection::connectWiFi(QString ssid,
                                                                std::optional<QString> password) {
  // Built before the characteristic is looked up, so an unusable name or password is an error even
  // on a scanner that lacks the characteristic.
  const BleResult<WifiConfigCommand> command =
      WifiConfigCommand::make(std::move(ssid), std::move(password));
  if (!command) co_return tl::unexpected(command.error());
  if (!characteristic(provisioning::wifiConfigUuid)) co_return {};
  // The trace masks the whole password: the log's own redaction stops at a blank.
  const QString trace = QStringLiteral("set wifi -> ") + command->maskedText();
  qCDebug(bleLog).noquote() << trace;
  kavo::writeRtkLog(*this, trace, QStringLiteral("connectWiFi"));
  const GattResult<void> written = co_await link->write(
      provisioning::serviceUuid.toString(), provisioning::wifiConfigUuid.toString(),
      command->bytes(), GattWriteMode::withoutResponse);
  if (!written) {
    co_return bleFailure<void>(BleErrorCode::writeFailed, QStringLiteral("connectWiFi"),
                               written.error());
  }
  co_return {};
}

QCoro::Task<BleResult<void>> BluetoothLEConnection::wifiReconnect() {
  if (!characteristic(provisioning::wifiConfigUuid)) co_return {};
  co_return co_await writeCommand(provisioning::wifiConfigUuid.toString(),
                                  QStringLiteral("RECONNECT"));
}

QCoro::Task<BleResult<void>> BluetoothLEConnection::connectById(int index) {
  if (!characteristic(provisioning::wifiControlUuid)) co_return {};
  // Index 3 is sent as "SELECT_NETWORK 3".
  co_return co_await writeCommand(provisioning::wifiControlUuid.toString(),
                                  QStringLiteral("SELECT_NETWORK ") + QString::number(index));
}

QCoro::Task<> BluetoothLEConnection::removeWifiHistory(DeviceWiFiHistory history) {
  if (!characteristic(provisioning::wifiControlUuid)) co_return;
  const QPointer<BluetoothLEConnection> self(this);
  const QString uuid = provisioning::wifiControlUuid.toString();
  // Not awaited, so the pause runs from the start of this write, and SAVE_CONFIG follows even if
  // the write fails.
  detach(writeUnawaited(uuid, QStringLiteral("REMOVE_NETWORK ") + QString::number(history.index)));
  co_await TimerWait{timers, controlPause};
  // If the object goes during the pause, SAVE_CONFIG is not sent.
  if (!self) co_return;
  detach(writeUnawaited(uuid, QStringLiteral("SAVE_CONFIG")));
}

}  // namespace veyrun
