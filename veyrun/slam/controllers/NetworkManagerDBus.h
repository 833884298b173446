#pragma once

#include <optional>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QStringList>
#include <QVariant>

#include <qcoro/qcorotask.h>

// NetworkManager's D-Bus names and the few calls the Wi-Fi layer makes to it. Every call is
// asynchronous and ends by its deadline; the functions take the connection by value, so a
// call outlives whoever started it. UI thread only.
namespace veyrun::nm {

inline const QString service = QStringLiteral("org.freedesktop.NetworkManager");
inline const QString managerPath = QStringLiteral("/org/freedesktop/NetworkManager");
inline const QString managerInterface = QStringLiteral("org.freedesktop.NetworkManager");
inline const QString settingsPath = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
inline const QString settingsInterface = QStringLiteral("org.freedesktop.NetworkManager.Settings");
inline const QString profileInterface =
    QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");
inline const QString deviceInterface = QStringLiteral("org.freedesktop.NetworkManager.Device");
inline const QString wirelessInterface =
    QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless");
inline const QString accessPointInterface =
    QStringLiteral("org.freedesktop.NetworkManager.AccessPoint");
inline const QString activeInterface =
    QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
inline const QString ip4Interface = QStringLiteral("org.freedesktop.NetworkManager.IP4Config");
inline const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// NMDeviceType
inline constexpr uint deviceTypeWifi = 2;
// NMDeviceState: at or below unavailable the device cannot connect at all.
inline constexpr uint deviceStateUnavailable = 20;
inline constexpr uint deviceStateActivated = 100;
// NMActiveConnectionState
enum class ActiveState : uint {
  unknown = 0,
  activating = 1,
  activated = 2,
  deactivating = 3,
  deactivated = 4
};

// Calls a method of NetworkManager; the reply, or an error reply when it failed or the
// deadline passed first.
[[nodiscard]] QCoro::Task<QDBusMessage> call(QDBusConnection bus, QString path, QString interface,
                                             QString method, QVariantList arguments,
                                             QDeadlineTimer deadline);
// The value of one property; none when it is missing or could not be read in time.
[[nodiscard]] QCoro::Task<std::optional<QVariant>> property(QDBusConnection bus, QString path,
                                                            QString interface, QString name,
                                                            QDeadlineTimer deadline);
// Sets one property; true when NetworkManager took it.
[[nodiscard]] QCoro::Task<bool> setProperty(QDBusConnection bus, QString path, QString interface,
                                            QString name, QVariant value, QDeadlineTimer deadline);
// An object-path property; none when it is missing, unreadable or "/" (no object).
[[nodiscard]] QCoro::Task<std::optional<QString>> objectProperty(QDBusConnection bus, QString path,
                                                                 QString interface, QString name,
                                                                 QDeadlineTimer deadline);
// The first device NetworkManager manages whose type is Wi-Fi; none without one.
[[nodiscard]] QCoro::Task<std::optional<QString>> wifiDevice(QDBusConnection bus,
                                                             QDeadlineTimer deadline);
// The same, telling "manages no Wi-Fi device" apart from a daemon that did not answer (the
// device list, or the type of a device on it, unread by the deadline): that is the error.
struct WifiDeviceLookup {
  std::optional<QString> device;
  std::optional<QString> unanswered;  // why the daemon's answer is incomplete
};
[[nodiscard]] QCoro::Task<WifiDeviceLookup> lookUpWifiDevice(QDBusConnection bus,
                                                             QDeadlineTimer deadline);

// Wakes a waiting coroutine: counts the D-Bus signals connected to `arrive` and emits `poked`
// for each, so a waiter that reads the count before a call and finds it moved after knows
// it missed one.
class SignalWake : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  [[nodiscard]] int count() const { return arrivals; }

 public slots:
  void arrive(const QDBusMessage& message);
  void poke();

 signals:
  void poked();

 private:
  int arrivals = 0;
};

// The object paths of an "ao" value, as a reply or a property carries it.
[[nodiscard]] QStringList objectPaths(const QVariant& value);
// The first "address" of an IPv4 configuration's "AddressData" ("aa{sv}"); none without one.
[[nodiscard]] std::optional<QString> firstAddress(const QVariant& addressData);
// An SSID as text: UTF-8 with invalid bytes replaced.
[[nodiscard]] QString ssidText(const QByteArray& ssid);
// Why a reply failed, for a log line: the error's name and message.
[[nodiscard]] QString errorText(const QDBusMessage& reply);

}  // namespace veyrun::nm
