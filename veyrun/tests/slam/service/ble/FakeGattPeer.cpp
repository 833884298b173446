/*
 * Plays the peripheral's end of a GATT link from a script that the test shares, and records what
 * it was asked to do. `connectDevice` must bring the state to connected first, because discovery,
 * reads and writes fail with `notConnected` otherwise; `dropLink` and `disconnectDevice` take the
 * state back. Since the script is held by shared pointer, a test can change the answers and
 * inspect the logs while the link is in use.
 */
#include "slam/service/ble/FakeGattPeer.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>

#include "slam/service/BluetoothLEConnection.h"
#include "support/TestTimeout.h"

namespace veyrun::test {

// Cuts the text from front to back and appends one read per size behind answers already queued.
// The last size is replaced by whatever is left: 10 bytes with sizes {4, 4} give reads of 4 and 6.
// An empty size list queues nothing.
void PeerScript::queueChunks(const QString& characteristic, const QByteArray& text,
                             const std::vector<qsizetype>& sizes) {
  qsizetype at = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const qsizetype size = i + 1 == sizes.size() ? text.size() - at : sizes[i];
    reads[characteristic].push_back(ReadAnswer::bytes(text.mid(at, size)));
    at += size;
  }
}

// Returns copies in the order of the calls. Writes that failed are not among them, because `write`
// logs only after its checks.
std::vector<PeerWrite> PeerScript::writesTo(const QString& characteristic) const {
  std::vector<PeerWrite> found;
  for (const PeerWrite& each : writes) {
    if (each.characteristic == characteristic) found.push_back(each);
  }
  return found;
}

// Includes reads that were answered with a scripted error, because `read` logs before it takes the
// answer. Reads refused for a missing link or an unknown characteristic are not logged.
std::vector<PeerRead> PeerScript::readsOf(const QString& characteristic) const {
  std::vector<PeerRead> found;
  for (const PeerRead& each : readLog) {
    if (each.characteristic == characteristic) found.push_back(each);
  }
  return found;
}

namespace {

GattService genericAccess() {
  return GattService{.uuid = QStringLiteral("00001800-0000-1000-8000-00805f9b34fb"),
                     .characteristics = {GattCharacteristic{
                         .uuid = QStringLiteral("00002a00-0000-1000-8000-00805f9b34fb"),
                         .properties = {.read = true}}}};
}

}  // namespace

std::vector<GattService> provisioningServices(const QString& without) {
  using namespace provisioning;
  const GattProperties readable{.read = true};
  const GattProperties writable{.read = true, .write = true};
  const GattProperties commands{.writeWithoutResponse = true};
  GattService service{.uuid = serviceUuid.toString(), .characteristics = {}};
  for (const auto& [uuid, properties] :
       std::vector<std::pair<QStringView, GattProperties>>{{wifiListUuid, writable},
                                                           {wifiStatusUuid, readable},
                                                           {wifiConfigUuid, commands},
                                                           {wifiControlUuid, commands},
                                                           {wifiHistoryUuid, readable}}) {
    // A characteristic left out here is unknown to `knows`, so reading or writing it ends with
    // `notFound`. The sixth one below is added without this check and cannot be left out.
    if (uuid != without) {
      service.characteristics.push_back({.uuid = uuid.toString(), .properties = properties});
    }
  }
  // A sixth characteristic the link does not use, which notifies.
  service.characteristics.push_back({.uuid = QStringLiteral("00006a07-0000-1000-8000-00805f9b34fb"),
                                     .properties = {.read = true, .notify = true}});
  return {genericAccess(), service};
}

std::vector<GattService> servicesWithoutProvisioning() {
  return {genericAccess()};
}

// Changes only the state. A held connect stays open, unlike in `disconnectDevice`, which also
// releases it.
void FakeGattPeer::dropLink() {
  state.set(GattConnectionState::disconnected);
}

// Counts the call and passes through `connecting` whatever the scripted outcome is. Only `success`
// sets the MTU. `errorThenDiscovery` returns an error but leaves the state connected, so a
// following `discoverServices` still gets past its state check.
QCoro::Task<GattResult<void>> FakeGattPeer::connectDevice() {
  const QPointer<FakeGattPeer> self(this);
  ++script->connectCalls;
  state.set(GattConnectionState::connecting);
  switch (script->connect) {
    case ConnectOutcome::success:
      state.set(GattConnectionState::connected);
      currentMtu.set(script->mtu);
      co_return {};
    case ConnectOutcome::timeout:
      state.set(GattConnectionState::disconnected);
      co_return failure(GattErrorCode::timedOut, QStringLiteral("connect: no answer in time"));
    case ConnectOutcome::noAdapter:
      state.set(GattConnectionState::disconnected);
      co_return failure(GattErrorCode::noAdapter, QStringLiteral("no Bluetooth adapter"));
    case ConnectOutcome::errorThenDiscovery:
      state.set(GattConnectionState::connected);
      co_return failure(GattErrorCode::connectFailed, QStringLiteral("already connected"));
    case ConnectOutcome::hold: {
      // Must be set before the wait, since `disconnectDevice` sends `released` only while it is
      // true.
      holding = true;
      // The wait ends on the signal or after `longWait`, and both give the same `disconnected`
      // error, so the result is not examined.
      const auto fired = co_await qCoro(this, &FakeGattPeer::released, longWait);
      (void)fired;
      co_return failure(GattErrorCode::disconnected, QStringLiteral("disconnected"));
    }
  }
  co_return {};
}

// The script decides the outcome, not the argument: with `grantedMtu` at 185, a request for 517
// yields 185. Refused requests are counted too. A grant is stored before the return, so `mtu()`
// already agrees with the result.
QCoro::Task<GattResult<int>> FakeGattPeer::requestMtu(int mtu) {
  ++script->mtuRequests;
  if (!script->grantedMtu) co_return failure(GattErrorCode::refused, QStringLiteral("refused"));
  (void)mtu;
  currentMtu.set(*script->grantedMtu);
  co_return *script->grantedMtu;
}

QCoro::Task<GattResult<std::vector<GattService>>> FakeGattPeer::discoverServices() {
  if (state.value() != GattConnectionState::connected) {
    co_return failure(GattErrorCode::notConnected, QStringLiteral("not connected"));
  }
  // The connection check comes first, so a scripted discovery error shows only on a connected
  // link.
  if (script->discoveryError) co_return tl::unexpected(*script->discoveryError);
  // A copy: QCoro moves from an lvalue handed to co_return.
  co_return std::vector<GattService>(script->services);
}

// Both UUIDs must match within one service; the same characteristic under another service does not
// count.
bool FakeGattPeer::knows(const QString& serviceUuid, const QString& characteristicUuid) const {
  for (const GattService& service : script->services) {
    if (service.uuid == serviceUuid && findCharacteristic(service, characteristicUuid)) return true;
  }
  return false;
}

QCoro::Task<GattResult<QByteArray>> FakeGattPeer::read(QString serviceUuid,
                                                       QString characteristicUuid) {
  if (state.value() != GattConnectionState::connected) {
    co_return failure(GattErrorCode::notConnected, QStringLiteral("not connected"));
  }
  if (!knows(serviceUuid, characteristicUuid)) {
    co_return failure(GattErrorCode::notFound, QStringLiteral("no such characteristic"));
  }
  script->readLog.push_back({characteristicUuid, clock.now()});
  // Indexing creates an empty queue for a characteristic that was never scripted, which then takes
  // the fallback below.
  std::deque<ReadAnswer>& queue = script->reads[characteristicUuid];
  // The explicit copy keeps the fallback in place for the next read. Without an entry in
  // `afterQueue`, the read succeeds with no bytes.
  if (queue.empty()) co_return QByteArray(script->afterQueue[characteristicUuid]);
  // Moved out before the pop, which destroys the front element, so each queued answer is given
  // once.
  ReadAnswer answer = std::move(queue.front());
  queue.pop_front();
  // The state is already disconnected when the caller receives the answer.
  if (answer.dropsLink) dropLink();
  co_return answer.result;
}

QCoro::Task<GattResult<void>> FakeGattPeer::write(QString serviceUuid, QString characteristicUuid,
                                                  QByteArray value, GattWriteMode mode) {
  if (state.value() != GattConnectionState::connected) {
    co_return failure(GattErrorCode::notConnected, QStringLiteral("not connected"));
  }
  if (!knows(serviceUuid, characteristicUuid)) {
    co_return failure(GattErrorCode::notFound, QStringLiteral("no such characteristic"));
  }
  // The error stays in the script, so each write that gets this far fails until the test clears
  // it.
  if (script->writeError) co_return tl::unexpected(*script->writeError);
  script->writes.push_back({characteristicUuid, value, mode, clock.now()});
  co_return {};
}

// Counts and logs the switch before choosing the outcome, so failed switches appear in the log
// too. Neither the state nor the characteristic is checked.
QCoro::Task<GattResult<void>> FakeGattPeer::setNotifications(QString, QString characteristicUuid,
                                                             bool enabled) {
  ++script->notificationSwitches;
  script->notificationLog.emplace_back(characteristicUuid, enabled);
  const auto& error = enabled ? script->notificationOnError : script->notificationOffError;
  if (error) co_return tl::unexpected(*error);
  co_return {};
}

// Sends the value regardless of the link state and of what `setNotifications` was last told, so
// the test alone decides when a value arrives.
void FakeGattPeer::notify(const QString& serviceUuid, const QString& characteristicUuid,
                          QByteArray value) {
  notifications.add(GattNotification{
      .serviceUuid = serviceUuid, .characteristicUuid = characteristicUuid, .value = value});
}

void FakeGattPeer::disconnectDevice() {
  state.set(GattConnectionState::disconnected);
  if (holding) {
    // Cleared before the signal is queued, so a second disconnect does not send `released` again.
    holding = false;
    // The held attempt ends on a later turn, as a platform's would.
    QMetaObject::invokeMethod(this, &FakeGattPeer::released, Qt::QueuedConnection);
  }
}

}  // namespace veyrun::test
