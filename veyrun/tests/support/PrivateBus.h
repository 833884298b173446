#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "ScopedState.h"
#include "support/TestTimeout.h"

namespace veyrun::test {

inline void stopProcess(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(veyrun_test::scaledMs(5000))) {
    process.kill();
    process.waitForFinished(veyrun_test::scaledMs(5000));
  }
}

// Starts a dbus-daemon of `type` ("system" or "session") with its socket and configuration in
// `folder` and `policy` as its default context's rules. The bus address, or why it did not start.
struct DaemonStart {
  QString address;
  QString problem;
};
inline DaemonStart startDbusDaemon(QProcess& bus, const QTemporaryDir& folder, const QString& type,
                                   const QString& policy) {
  if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) {
    return {{}, "dbus-daemon is not installed"};
  }
  if (!folder.isValid()) return {{}, "no temporary folder"};
  const QString socket = folder.filePath(type + "_bus");
  const QString configPath = folder.filePath(type + ".conf");
  const QString address = "unix:path=" + socket;
  const QString configText = QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>%1</type>
  <listen>%2</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
%3
  </policy>
</busconfig>
)")
                                 .arg(type, address, policy);
  QFile config(configPath);
  if (!config.open(QIODevice::WriteOnly) || config.write(configText.toUtf8()) < 0) {
    return {{}, "cannot write " + configPath};
  }
  config.close();
  bus.setProcessChannelMode(QProcess::MergedChannels);
  // The socket file appears at bind, before the daemon listens: only the printed address (once
  // the bus is set up) says a connection will be taken.
  bus.start("dbus-daemon",
            {"--config-file=" + configPath, "--nofork", "--nopidfile", "--print-address"});
  QByteArray printed;
  if (!test::waitUntil(
          [&] {
            printed += bus.readAll();
            return printed.contains("guid=") || bus.state() == QProcess::NotRunning;
          },
          test::longWait) ||
      !printed.contains("guid=")) {
    return {{}, "dbus-daemon did not start: " + QString::fromUtf8(printed)};
  }
  return {address, {}};
}

// A private system bus for the whole test process: a dbus-daemon with its socket in a
// temporary folder, and DBUS_SYSTEM_BUS_ADDRESS pointing at it before any D-Bus use. The D-Bus
// library reads the bus address once per process, so it must not change from test to test.
class PrivateBus {
 public:
  PrivateBus() {
    const DaemonStart started = startDbusDaemon(bus, folder, QStringLiteral("system"),
                                                QStringLiteral(R"(    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>)"));
    problem = started.problem;
    if (!problem.isEmpty()) return;
    busAddress = started.address;
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", busAddress);
    // The code under test reaches the daemon through the same variable, as it was again
    // once this bus goes.
    systemBusKept.emplace(veyrun_test::keepEnvironment("DBUS_SYSTEM_BUS_ADDRESS"));
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", busAddress.toUtf8());
  }
  ~PrivateBus() { stopProcess(bus); }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  [[nodiscard]] const QString& whyNot() const { return problem; }
  // The test's environment with the bus address, for the peers a test starts on the bus.
  [[nodiscard]] const QProcessEnvironment& env() const { return environment; }
  [[nodiscard]] const QString& address() const { return busAddress; }

 private:
  std::optional<veyrun_test::Restorer> systemBusKept;
  QTemporaryDir folder;
  QString busAddress;
  QString problem;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  QProcess bus;
};

}  // namespace veyrun::test
