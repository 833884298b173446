#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QTemporaryDir>

#include "ScopedState.h"
#include "support/PrivateBus.h"

namespace veyrun::test {

// A session bus of the test's own: a dbus-daemon with its socket in a temporary folder. Code
// under test gets a connection to it; `exportAsSession` also points this process's session bus
// at it, which works only before the first session-bus use of the process.
class PrivateSessionBus {
 public:
  PrivateSessionBus() {
    const DaemonStart started =
        startDbusDaemon(bus, folder, QStringLiteral("session"),
                        QStringLiteral(R"(    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>)"));
    problem = started.problem;
    busAddress = started.address;
  }
  ~PrivateSessionBus() {
    for (const auto& name : names) QDBusConnection::disconnectFromBus(name);
    stopProcess(bus);
  }
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  [[nodiscard]] const QString& whyNot() const { return problem; }
  [[nodiscard]] const QString& address() const { return busAddress; }
  // A new connection of this process to the bus.
  [[nodiscard]] QDBusConnection connect(const QString& name) {
    names << name;
    return QDBusConnection::connectToBus(busAddress, name);
  }
  // Until this bus goes, when the variable is as it was again.
  void exportAsSession() {
    if (!sessionBusKept)
      sessionBusKept.emplace(veyrun_test::keepEnvironment("DBUS_SESSION_BUS_ADDRESS"));
    qputenv("DBUS_SESSION_BUS_ADDRESS", busAddress.toUtf8());
  }

 private:
  std::optional<veyrun_test::Restorer> sessionBusKept;
  QTemporaryDir folder;
  QString busAddress;
  QString problem;
  QStringList names;
  QProcess bus;
};

}  // namespace veyrun::test
