#pragma once

#include <chrono>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QUuid>

#include "support/PrivateBus.h"
#include "support/TestTimeout.h"

namespace veyrun::test {

// A method row of the mock's AddObject ("a(ssss)": name, in and out signatures, code).
struct MockMethod {
  QString name;
  QString inSignature;
  QString outSignature;
  QString code;
};
inline QDBusArgument& operator<<(QDBusArgument& argument, const MockMethod& method) {
  argument.beginStructure();
  argument << method.name << method.inSignature << method.outSignature << method.code;
  argument.endStructure();
  return argument;
}
inline const QDBusArgument& operator>>(const QDBusArgument& argument, MockMethod& method) {
  argument.beginStructure();
  argument >> method.name >> method.inSignature >> method.outSignature >> method.code;
  argument.endStructure();
  return argument;
}

// python3-dbusmock's NetworkManager template on a private bus, started and stopped by one test
// and steered through the mock's own interface. The template has no active access point and no
// IPv4 configuration on its Wi-Fi devices: the fixture adds them. Debian's Python, which has
// python3-dbus: the first python3 on the path may not.
class NetworkManagerMock {
 public:
  static constexpr const char* service = "org.freedesktop.NetworkManager";
  static constexpr const char* mainPath = "/org/freedesktop";
  static constexpr const char* managerPath = "/org/freedesktop/NetworkManager";
  static constexpr const char* settingsPath = "/org/freedesktop/NetworkManager/Settings";
  static constexpr const char* managerInterface = "org.freedesktop.NetworkManager";
  static constexpr const char* wirelessInterface = "org.freedesktop.NetworkManager.Device.Wireless";
  static constexpr const char* deviceInterface = "org.freedesktop.NetworkManager.Device";
  static constexpr const char* mockInterface = "org.freedesktop.DBus.Mock";
  // NM80211ApSecurityFlags key management PSK: the only WPA flags the template's connection
  // code takes.
  static constexpr uint wpaPsk = 0x100;

  // `parameters`: the template's JSON parameters, e.g. {"WirelessEnabled": false}.
  explicit NetworkManagerMock(const PrivateBus& bus, const QString& parameters = {})
      : driver(QDBusConnection::connectToBus(bus.address(), "nm-mock-driver")) {
    qDBusRegisterMetaType<MockMethod>();
    qDBusRegisterMetaType<QList<MockMethod>>();
    qDBusRegisterMetaType<QList<QVariantMap>>();
    if (!bus.whyNot().isEmpty()) {
      problem = bus.whyNot();
      return;
    }
    if (!QFile::exists("/usr/bin/python3")) {
      problem = "no /usr/bin/python3";
      return;
    }
    process.setProcessEnvironment(bus.env());
    process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{"-m", "dbusmock", "--system", "-t", "networkmanager"};
    if (!parameters.isEmpty()) arguments << "-p" << parameters;
    process.start("/usr/bin/python3", arguments);
    // python3 -m dbusmock imports for seconds: on a loaded two-core machine it took over ten.
    if (!waitUntil([&] { return onBus() || process.state() == QProcess::NotRunning; }, longWait) ||
        !onBus()) {
      problem = "the NetworkManager mock did not start: " + output();
    }
  }
  ~NetworkManagerMock() { stop(); }
  NetworkManagerMock(const NetworkManagerMock&) = delete;
  NetworkManagerMock& operator=(const NetworkManagerMock&) = delete;

  [[nodiscard]] const QString& whyNot() const { return problem; }
  [[nodiscard]] QString output() {
    log += QString::fromUtf8(process.readAll());
    return log;
  }
  [[nodiscard]] bool onBus() const {
    return driver.interface()->isServiceRegistered(QString::fromLatin1(service)).value();
  }
  // Ends the mock by its pid and waits until its name has left the bus.
  void stop() {
    if (process.state() == QProcess::NotRunning) return;
    process.kill();
    process.waitForFinished(veyrun_test::scaledMs(5000));
    waitUntil([&] { return !onBus(); });
  }

  QString addWifiDevice(const QString& name = "wlan0") {
    return mock(mainPath, "AddWiFiDevice", {name, name, 100}).value(0).toString();
  }
  // An access point whose SSID is exactly `ssid`, which need not be UTF-8.
  QString addAccessPoint(const QString& device, const QString& name, const QByteArray& ssid,
                         const QString& bssid, uint security = wpaPsk) {
    const QString path = mock(mainPath, "AddAccessPoint",
                              {device, name, QString::fromUtf8(ssid), bssid, 2u, 2437u, 54000u,
                               QVariant::fromValue(uchar(80)), security})
                             .value(0)
                             .toString();
    // The template encodes its text argument; the exact bytes go in afterwards.
    mock(path, "UpdateProperties",
         {"org.freedesktop.NetworkManager.AccessPoint", QVariantMap{{"Ssid", ssid}}});
    return path;
  }
  // The device's current access point, which the template leaves out.
  void setActiveAccessPoint(const QString& device, const QString& accessPoint) {
    addOrUpdate(device, wirelessInterface, "ActiveAccessPoint",
                QVariant::fromValue(QDBusObjectPath(accessPoint)));
  }
  // An IPv4 configuration with one address on the device.
  void setIp4Address(const QString& device, const QString& address) {
    const QString config =
        "/org/freedesktop/NetworkManager/IP4Config/" + QUuid::createUuid().toString(QUuid::Id128);
    const QList<QVariantMap> data{{{"address", address}, {"prefix", 24u}}};
    mock(mainPath, "AddObject",
         {config, "org.freedesktop.NetworkManager.IP4Config",
          QVariantMap{{"AddressData", QVariant::fromValue(data)}},
          QVariant::fromValue(QList<MockMethod>{})});
    addOrUpdate(device, deviceInterface, "Ip4Config", QVariant::fromValue(QDBusObjectPath(config)));
  }
  void setWirelessEnabled(bool enabled) {
    call(managerPath, "org.freedesktop.DBus.Properties", "Set",
         {managerInterface, "WirelessEnabled", QVariant::fromValue(QDBusVariant(enabled))});
  }
  [[nodiscard]] bool wirelessEnabled() {
    const QDBusMessage reply = call(managerPath, "org.freedesktop.DBus.Properties", "Get",
                                    {managerInterface, "WirelessEnabled"});
    return qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant().toBool();
  }
  void setConnectivity(uint connectivity) { mock(mainPath, "SetConnectivity", {connectivity}); }
  void setGlobalState(uint state) { mock(mainPath, "SetGlobalConnectionState", {state}); }
  void setDeviceDisconnected(const QString& device) {
    mock(mainPath, "SetDeviceDisconnected", {device});
  }

  // The arguments of every call of `method` on the object at `path`, oldest first.
  [[nodiscard]] QList<QVariantList> calls(const QString& path, const QString& method) {
    const QVariantList reply = mock(path, "GetMethodCalls", {method});
    QList<QVariantList> found;
    const auto record = qvariant_cast<QDBusArgument>(reply.value(0));
    record.beginArray();
    while (!record.atEnd()) {
      qulonglong time = 0;
      QVariantList arguments;
      record.beginStructure();
      record >> time >> arguments;
      record.endStructure();
      found << arguments;
    }
    record.endArray();
    return found;
  }
  // The profiles the daemon holds.
  [[nodiscard]] QStringList profiles() {
    const QDBusMessage reply =
        call(settingsPath, "org.freedesktop.NetworkManager.Settings", "ListConnections", {});
    QStringList paths;
    for (const auto& path : qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().value(0))) {
      paths << path.path();
    }
    return paths;
  }
  // From now on an activation stays "activating" and never completes.
  void neverActivate() {
    mock(managerPath, "AddMethod",
         {managerInterface, "ActivateConnection", "ooo", "o",
          "ret = dbus.ObjectPath(self.AddActiveConnection([args[1]], args[0], args[2], "
          "'Pending' + str(len(self.call_log)), dbus.UInt32(1)))"});
  }

  // Activations complete again, as the template makes them.
  void restoreActivation() {
    mock(managerPath, "AddMethod",
         {managerInterface, "ActivateConnection", "ooo", "o",
          "ret = self.activate_connection(self, args[0], args[1], args[2])"});
  }

  // A call on the mock's own interface; the test fails its checks on a bad reply.
  QVariantList mock(const QString& path, const QString& method, const QVariantList& arguments) {
    return call(path, mockInterface, method, arguments).arguments();
  }
  QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                    const QVariantList& arguments) {
    const QDBusMessage reply = quietCall(path, interface, method, arguments);
    if (reply.type() == QDBusMessage::ErrorMessage) {
      failures << method + ": " + reply.errorName() + " " + reply.errorMessage();
    }
    return reply;
  }
  // The mock calls that failed, for the test to check it set up what it meant to.
  QStringList failures;

 private:
  QDBusMessage quietCall(const QString& path, const QString& interface, const QString& method,
                         const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return driver.call(message, QDBus::Block, 5000);
  }
  void addOrUpdate(const QString& path, const QString& interface, const QString& name,
                   const QVariant& value) {
    const QDBusMessage existing =
        quietCall(path, "org.freedesktop.DBus.Properties", "Get", {interface, name});
    if (existing.type() == QDBusMessage::ErrorMessage) {
      mock(path, "AddProperty", {interface, name, QVariant::fromValue(QDBusVariant(value))});
    } else {
      // Set, not the mock's UpdateProperties, which fails on object paths.
      call(path, "org.freedesktop.DBus.Properties", "Set",
           {interface, name, QVariant::fromValue(QDBusVariant(value))});
    }
  }

  QDBusConnection driver;
  QProcess process;
  QString log;
  QString problem;
};

}  // namespace veyrun::test

Q_DECLARE_METATYPE(veyrun::test::MockMethod)
