/*
 * Carries receiver text over a Bluetooth LE link. Connecting brings up the link, discovers
 * services, switches on the known notify characteristics and remembers a write target; if that
 * fails, teardown returns the object to its unstarted state. Notifications are decoded, trimmed
 * and published to the log and the data listeners, while writes go out as single-byte text. Each
 * coroutine holds a weak reference to the alive flag and tests it after a co_await before touching
 * members, since the object may be destroyed during the wait.
 */
#include "kavo/rtk/core/connection/bluetooth/BluetoothLEConnection.h"

#include <algorithm>

#include <QStringDecoder>

#include "kavo/common/log/LogWriteExt.h"
#include "kavo/rtk/core/RtkConsole.h"
#include "kavo/rtk/core/SentenceRedaction.h"

namespace kavo {
namespace {

// The comparison is exact, letter case included, so the link must report UUIDs in the form the
// lists use.
template <std::size_t N>
bool isOneOf(const QString& uuid, const QStringView (&uuids)[N]) {
  return std::any_of(std::begin(uuids), std::end(uuids),
                     [&uuid](QStringView each) { return uuid == each; });
}

// True for empty text. write relies on this check before it converts to one byte per character.
bool isAscii(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
}

}  // namespace

BluetoothLEConnection::BluetoothLEConnection(std::unique_ptr<veyrun::GattLink> device,
                                             std::function<void(const QString&)> onSend)
    : device(std::move(device)), onSend(std::move(onSend)) {}

BluetoothLEConnection::~BluetoothLEConnection() {
  *alive = false;
  // The handlers capture this, so they are dropped before the members they use go away.
  subscriptions.clear();
  stateSubscription.cancel();
}

// Gives no text in two cases that `malformed` tells apart: true for invalid UTF-8, false for a
// value that is empty or just whitespace.
std::optional<QString> BluetoothLEConnection::notificationText(const QByteArray& value,
                                                               bool* malformed) {
  // Stateless means a value is judged alone: a character cut off at its end is an error, not
  // carried over to the next notification.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // decode() works lazily, and the conversion to QString runs it. With auto here, hasError() would
  // be asked before anything was decoded.
  const QString decoded = decoder.decode(value);
  if (malformed) *malformed = decoder.hasError();
  if (decoder.hasError()) return std::nullopt;
  // Strips line endings and outer spaces: "$OV,A*1\r\n" becomes "$OV,A*1".
  QString text = decoded.trimmed();
  if (text.isEmpty()) return std::nullopt;
  return text;
}

// The log gets the masked text, the listeners the real one, because masking would change the
// characters a checksum covers. Progress texts take this path as well.
void BluetoothLEConnection::publish(const QString& text) {
  writeRtkLog(*this, redactSentences(text), QStringLiteral("updateInfo"));
  texts.add(text);
}

// States other than these two are ignored. The flag changes before the listeners hear of it, so a
// write made from a listener meets the new state.
void BluetoothLEConnection::onDeviceState(veyrun::GattConnectionState state) {
  if (state == veyrun::GattConnectionState::disconnected) {
    connected = false;
    states.add(ConnectState::disconnected);
  } else if (state == veyrun::GattConnectionState::connected) {
    connected = true;
    states.add(ConnectState::connected);
  }
}

QCoro::Task<bool> BluetoothLEConnection::connect() {
  if (started || connected) co_return true;
  // Stays set until teardown clears it, which is what lets a failed attempt be followed by
  // another.
  started = true;
  const std::weak_ptr<bool> weak(alive);
  // Listening first: a link that comes up while connect() reports an error still counts.
  stateSubscription = device->listenConnectionState(
      [this](veyrun::GattConnectionState state) { onDeviceState(state); });
  const veyrun::GattResult<void> linked = co_await device->connectDevice();
  if (weak.expired()) co_return false;
  if (!linked) {
    qCDebug(rtkConsole).noquote() << "connect:" + linked.error().detail;
    writeRtkLog(*this, QStringLiteral("connect failed: ") + linked.error().detail,
                QStringLiteral("connect"));
    teardown();
    co_return false;
  }
  // Asks the device instead of waiting for its state report. The flag must be right before
  // subscribing, since onNotification drops whatever arrives while it is false.
  connected = device->connectionState() == veyrun::GattConnectionState::connected;
  const bool subscribed = co_await subscribeServices();
  if (weak.expired()) co_return false;
  if (!subscribed) {
    // A link without a working subscription and write target is of no use, so it is closed again.
    teardown();
    co_return false;
  }
  co_return true;
}

QCoro::Task<bool> BluetoothLEConnection::subscribeServices() {
  const std::weak_ptr<bool> weak(alive);
  publish(QStringLiteral("discover services..."));
  const auto services = co_await device->discoverServices();
  if (weak.expired()) co_return false;
  if (!services) {
    writeRtkLog(*this, QStringLiteral("discovery failed: ") + services.error().detail,
                QStringLiteral("subscribe"));
    co_return false;
  }
  publish(QStringLiteral("subscribe services..."));
  bool lastSubscribed = false;
  for (const veyrun::GattService& service : *services) {
    for (const veyrun::GattCharacteristic& characteristic : service.characteristics) {
      // The notify and write tests are independent, as one characteristic may serve both.
      if (characteristic.properties.notify && isOneOf(characteristic.uuid, notifyUuids)) {
        const bool subscribed = co_await subscribe(service.uuid, characteristic.uuid);
        if (weak.expired()) co_return false;
        lastSubscribed = subscribed;
      }
      if (characteristic.properties.canWrite() && isOneOf(characteristic.uuid, writeUuids)) {
        // A later match replaces an earlier one, so the last writable match becomes the target.
        writeTarget = Target{.service = service.uuid,
                             .characteristic = characteristic.uuid,
                             .withoutResponse = characteristic.properties.writeWithoutResponse};
      }
    }
  }
  if (!writeTarget) {
    writeRtkLog(*this, QStringLiteral("no write characteristic"), QStringLiteral("subscribe"));
  }
  // Two notify matches with outcomes false then true count as subscribed, true then false do not.
  // No match at all leaves the result false.
  co_return writeTarget.has_value() && lastSubscribed;
}

// The names are taken by value because they must outlive the suspension and are then stored in the
// handler.
QCoro::Task<bool> BluetoothLEConnection::subscribe(QString service, QString characteristic) {
  const std::weak_ptr<bool> weak(alive);
  const auto switched = co_await device->setNotifications(service, characteristic, true);
  if (weak.expired()) co_return false;
  if (!switched) {
    writeRtkLog(*this,
                QStringLiteral("notifications of %1 not switched on: %2")
                    .arg(characteristic, switched.error().detail),
                QStringLiteral("subscribe"));
    co_return false;
  }
  // The key lets disconnect find what to switch off, and assigning replaces an older handler for
  // the same pair, so a value is not published twice.
  subscriptions.insert_or_assign(
      std::pair{service, characteristic},
      device->listenNotifications(
          [this, service, characteristic](const veyrun::GattNotification& notification) {
            // With several subscriptions on one device, the filter has each handler pass on just
            // its own characteristic's values.
            if (notification.serviceUuid == service &&
                notification.characteristicUuid == characteristic) {
              onNotification(notification);
            }
          }));
  co_return true;
}

void BluetoothLEConnection::onNotification(const veyrun::GattNotification& notification) {
  if (!connected) return;
  bool malformed = false;
  const auto text = notificationText(notification.value, &malformed);
  if (malformed) {
    // A malformed value is dropped whole. fromUtf8 puts replacement characters for the bad bytes,
    // so the log can still show the rest.
    writeRtkLog(*this,
                QStringLiteral("Convert Exception:") +
                    redactSentences(QString::fromUtf8(notification.value)),
                QStringLiteral("decoder.convert"));
    return;
  }
  if (text) publish(*text);
}

void BluetoothLEConnection::write(const QString& text, std::function<void()> onError) {
  if (!connected) return;
  // toLatin1 below cannot keep characters beyond its range, which would alter the command
  // unnoticed. The refusal comes before the trace, so refused text is not shown as sent.
  if (!isAscii(text)) {
    writeRtkLog(*this, QStringLiteral("refused a command with a character above 127"),
                QStringLiteral("write"));
    if (onError) onError();
    return;
  }
  // The trace is masked, while the bytes handed to the link come from the unmasked text.
  const QString trace = QStringLiteral("send:") + redactSentences(text) + QStringLiteral(" \n ");
  if (onSend) onSend(trace);
  writeRtkLog(*this, trace, QStringLiteral("_updateSend"));
  if (!writeTarget) {
    qCDebug(rtkConsole) << "write: no write characteristic";
    writeRtkLog(*this, QStringLiteral("no write characteristic"), QStringLiteral("write"));
    // This failure is known at once, so onError runs before write returns.
    if (onError) onError();
    return;
  }
  // Started, not awaited; a write the link then reports failed also fails the command.
  [](BluetoothLEConnection* self, std::weak_ptr<bool> weak, veyrun::GattLink* link, Target target,
     QByteArray bytes, std::function<void()> onError) -> QCoro::Task<> {
    // What the send needs came in as parameters, which are copied into the coroutine frame.
    // Captures would live in the temporary lambda object, gone once the call expression ends.
    const auto written =
        co_await link->write(target.service, target.characteristic, bytes,
                             target.withoutResponse ? veyrun::GattWriteMode::withoutResponse
                                                    : veyrun::GattWriteMode::withResponse);
    // self may be dangling once the weak reference has expired, so nothing is logged then and
    // onError is not run.
    if (weak.expired() || written) co_return;
    qCDebug(rtkConsole).noquote() << "write failed:" + written.error().detail;
    writeRtkLog(*self, QStringLiteral("write failed: ") + written.error().detail,
                QStringLiteral("write"));
    if (onError) onError();
  }(this, alive, device.get(), *writeTarget, text.toLatin1(), std::move(onError));
}

// Notification handlers go first, so no late text is published. The state handler goes after
// disconnectDevice, so a disconnect reported during that call still reaches the listeners.
void BluetoothLEConnection::teardown() {
  subscriptions.clear();
  device->disconnectDevice();
  stateSubscription.cancel();
  // Reset by hand, because a report that comes after the cancel is no longer heard.
  connected = false;
  started = false;
  writeTarget.reset();
}

QCoro::Task<> BluetoothLEConnection::disconnect() {
  const std::weak_ptr<bool> weak(alive);
  std::vector<std::pair<QString, QString>> subscribed;
  // Copies the keys, as the map can change during the waits below and is erased from in the loop;
  // iterating it directly could leave an invalid iterator.
  for (const auto& entry : subscriptions) subscribed.push_back(entry.first);
  for (const auto& [service, characteristic] : subscribed) {
    // Tested again each round: if the link drops during a wait, the remaining entries are erased
    // without a request to the device.
    if (connected) {
      const auto off = co_await device->setNotifications(service, characteristic, false);
      if (weak.expired()) co_return;
      if (!off) {
        // Reported, yet the teardown goes on: a half-closed link would hold the receiver.
        qCDebug(rtkConsole).noquote() << "disconnect:" + off.error().detail;
        writeRtkLog(*this,
                    QStringLiteral("notifications of %1 not switched off: %2")
                        .arg(characteristic, off.error().detail),
                    QStringLiteral("disconnect"));
      }
    }
    subscriptions.erase(std::pair{service, characteristic});
  }
  teardown();
}

}  // namespace kavo
