/*
 * Sends method calls to NetworkManager over D-Bus as coroutines and turns the replies into plain
 * Qt values. The other request functions reach the bus through call(), directly or by way of
 * property(), so a spent deadline or a lost bus comes back to them as an ordinary error reply,
 * which they turn into none, false or a reason text. One deadline can be handed through a chain of
 * calls, each getting only the time still left. SignalWake holds the only state here, a count of
 * arrivals that a waiter compares before and after a call.
 */
#include "slam/controllers/NetworkManagerDBus.h"

#include <algorithm>
#include <climits>

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>

#include <qcoro/qcorodbus.h>

namespace veyrun::nm {

QCoro::Task<QDBusMessage> call(QDBusConnection bus, QString path, QString interface, QString method,
                               QVariantList arguments, QDeadlineTimer deadline) {
  // The call is built before the checks below because the early error replies are made from it.
  QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
  message.setArguments(arguments);
  const qint64 left = deadline.remainingTime();
  // With no time left nothing is sent, and the caller sees a time-out just as if the daemon had
  // been slow.
  if (left == 0) {
    co_return message.createErrorReply(QDBusError::Timeout, QStringLiteral("no time left"));
  }
  // remainingTime() is -1 for a deadline that never expires, and -1 makes QtDBus use its own
  // default time-out. Other values are capped at INT_MAX before the cast, since a larger qint64
  // would not fit the int.
  if (!bus.isConnected()) {
    co_return message.createErrorReply(QDBusError::Disconnected, QStringLiteral("no system bus"));
  }
  // QtDBus ends the call with an error reply once the time-out passes.
  const QDBusPendingCall pending =
      bus.asyncCall(message, left < 0 ? -1 : static_cast<int>(std::min<qint64>(left, INT_MAX)));
  co_return co_await qCoro(pending).waitForFinished();
}

QCoro::Task<std::optional<QVariant>> property(QDBusConnection bus, QString path, QString interface,
                                              QString name, QDeadlineTimer deadline) {
  // Named, not braced in the call: GCC 12 mishandles an initializer list in a co_await.
  const QVariantList arguments{interface, name};
  const QDBusMessage reply =
      co_await call(bus, path, propertiesInterface, QStringLiteral("Get"), arguments, deadline);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    co_return std::nullopt;
  }
  // Get wraps its answer in a D-Bus variant, so the inner value has to be taken out before callers
  // can convert it.
  co_return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
}

QCoro::Task<bool> setProperty(QDBusConnection bus, QString path, QString interface, QString name,
                              QVariant value, QDeadlineTimer deadline) {
  // Set expects a variant as its third argument; without the QDBusVariant wrapper the value would
  // go out under its bare type and not match the method's signature.
  const QVariantList arguments{interface, name, QVariant::fromValue(QDBusVariant(value))};
  const QDBusMessage reply =
      co_await call(bus, path, propertiesInterface, QStringLiteral("Set"), arguments, deadline);
  co_return reply.type() == QDBusMessage::ReplyMessage;
}

QCoro::Task<std::optional<QString>> objectProperty(QDBusConnection bus, QString path,
                                                   QString interface, QString name,
                                                   QDeadlineTimer deadline) {
  const std::optional<QVariant> value = co_await property(bus, path, interface, name, deadline);
  if (!value) co_return std::nullopt;
  const QString object = qvariant_cast<QDBusObjectPath>(*value).path();
  if (object.isEmpty() || object == QLatin1String("/")) co_return std::nullopt;
  co_return object;
}

QCoro::Task<WifiDeviceLookup> lookUpWifiDevice(QDBusConnection bus, QDeadlineTimer deadline) {
  const QDBusMessage reply =
      co_await call(bus, managerPath, managerInterface, QStringLiteral("GetDevices"), {}, deadline);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    co_return WifiDeviceLookup{std::nullopt, QStringLiteral("GetDevices: ") + reply.errorName()};
  }
  // Remembers an unread device without ending the search, as a later one may still be Wi-Fi. If
  // the first device gives no type and the second reports 2, the second is returned and the
  // failure is dropped.
  std::optional<QString> unanswered;
  for (const QString& device : objectPaths(reply.arguments().constFirst())) {
    const std::optional<QVariant> type =
        co_await property(bus, device, deviceInterface, QStringLiteral("DeviceType"), deadline);
    if (type && type->toUInt() == deviceTypeWifi) co_return WifiDeviceLookup{device, std::nullopt};
    if (!type) unanswered = QStringLiteral("the type of ") + device;
  }
  co_return WifiDeviceLookup{std::nullopt, unanswered};
}

QCoro::Task<std::optional<QString>> wifiDevice(QDBusConnection bus, QDeadlineTimer deadline) {
  const WifiDeviceLookup lookup = co_await lookUpWifiDevice(std::move(bus), deadline);
  co_return lookup.device;
}

void SignalWake::arrive(const QDBusMessage& /*message*/) {
  poke();
}

void SignalWake::poke() {
  // Counted before the signal is emitted, so a waiter woken by it already finds the new count.
  ++arrivals;
  emit poked();
}

QStringList objectPaths(const QVariant& value) {
  QStringList paths;
  for (const QDBusObjectPath& path : qdbus_cast<QList<QDBusObjectPath>>(value)) {
    paths << path.path();
  }
  return paths;
}

std::optional<QString> firstAddress(const QVariant& addressData) {
  if (!addressData.canConvert<QDBusArgument>()) return std::nullopt;
  const auto argument = qvariant_cast<QDBusArgument>(addressData);
  // The signature is checked before reading, because extracting a value of another shape would not
  // give a list of maps.
  if (argument.currentSignature() != QLatin1String("aa{sv}")) return std::nullopt;
  QList<QVariantMap> addresses;
  argument >> addresses;
  if (addresses.isEmpty()) return std::nullopt;
  // Only the first entry is looked at: if it has no address the result is none, even when a second
  // entry has one.
  const QString address = addresses.constFirst().value(QStringLiteral("address")).toString();
  if (address.isEmpty()) return std::nullopt;
  return address;
}

QString ssidText(const QByteArray& ssid) {
  return QString::fromUtf8(ssid);
}

QString errorText(const QDBusMessage& reply) {
  return reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
}

}  // namespace veyrun::nm
