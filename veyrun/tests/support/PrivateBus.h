#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "support/TestTimeout.h"

namespace veyrun::test {

inline void stopProcess(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(5000)) {
    process.kill();
    process.waitForFinished(5000);
  }
}

// A private system bus for the whole test process: a dbus-daemon with its socket in a
// temporary folder, and DBUS_SYSTEM_BUS_ADDRESS pointing at it before any D-Bus use. The D-Bus
// library reads the bus address once per process, so it must not change from test to test.
class PrivateBus {
 public:
  PrivateBus() {
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) {
      problem = "dbus-daemon is not installed";
      return;
    }
    if (!folder.isValid()) {
      problem = "no temporary folder";
      return;
    }
    busAddress = "unix:path=" + folder.filePath("system_bus");
    QFile config(folder.filePath("bus.conf"));
    if (!config.open(QIODevice::WriteOnly) || config.write(configText().toUtf8()) < 0) {
      problem = "cannot write bus.conf";
      return;
    }
    config.close();
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", busAddress);
    // The code under test reaches the daemon through the same variable.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", busAddress.toUtf8());
    bus.setProcessEnvironment(environment);
    bus.setProcessChannelMode(QProcess::MergedChannels);
    bus.start("dbus-daemon",
              {"--config-file=" + folder.filePath("bus.conf"), "--nofork", "--nopidfile"});
    if (!test::waitUntil([&] { return QFile::exists(folder.filePath("system_bus")); })) {
      problem = "dbus-daemon did not start: " + QString::fromUtf8(bus.readAll());
    }
  }
  ~PrivateBus() { stopProcess(bus); }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  [[nodiscard]] const QString& whyNot() const { return problem; }
  // The test's environment with the bus address, for the peers a test starts on the bus.
  [[nodiscard]] const QProcessEnvironment& env() const { return environment; }
  [[nodiscard]] const QString& address() const { return busAddress; }

 private:
  [[nodiscard]] QString configText() const {
    return QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)")
        .arg(busAddress);
  }

  QTemporaryDir folder;
  QString busAddress;
  QString problem;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  QProcess bus;
};

}  // namespace veyrun::test
