#pragma once

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "support/PrivateBus.h"
#include "support/TestTimeout.h"

namespace veyrun::test {

// A session bus of the test's own: a dbus-daemon with its socket in a temporary folder. Code
// under test gets a connection to it; `exportAsSession` also points this process's session bus
// at it, which works only before the first session-bus use of the process.
class PrivateSessionBus {
 public:
  PrivateSessionBus() {
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) {
      problem = "dbus-daemon is not installed";
      return;
    }
    busAddress = "unix:path=" + folder.filePath("session_bus");
    QFile config(folder.filePath("session.conf"));
    if (!config.open(QIODevice::WriteOnly) || config.write(configText().toUtf8()) < 0) {
      problem = "cannot write session.conf";
      return;
    }
    config.close();
    bus.setProcessChannelMode(QProcess::MergedChannels);
    bus.start("dbus-daemon",
              {"--config-file=" + folder.filePath("session.conf"), "--nofork", "--nopidfile"});
    if (!waitUntil([&] { return QFile::exists(folder.filePath("session_bus")); })) {
      problem = "dbus-daemon did not start: " + QString::fromUtf8(bus.readAll());
    }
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
  void exportAsSession() const { qputenv("DBUS_SESSION_BUS_ADDRESS", busAddress.toUtf8()); }

 private:
  [[nodiscard]] QString configText() const {
    return QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
        .arg(busAddress);
  }

  QTemporaryDir folder;
  QString busAddress;
  QString problem;
  QStringList names;
  QProcess bus;
};

}  // namespace veyrun::test
