#pragma once

#include <memory>
#include <vector>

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

// A private system bus for the whole test process: the D-Bus library reads the
// bus address once per process, so it must not change from test to test.
class PrivateBus {
 public:
  PrivateBus() {
    for (const char* program : {"dbus-daemon", "avahi-daemon", "avahi-publish"}) {
      if (QStandardPaths::findExecutable(program).isEmpty()) {
        problem = QStringLiteral("%1 is not installed").arg(program);
        return;
      }
    }
    if (!folder.isValid()) {
      problem = "no temporary folder";
      return;
    }
    address = "unix:path=" + folder.filePath("system_bus");
    write("bus.conf", QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC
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
                          .arg(address));
    // Loopback only, so no announcement leaves the machine.
    write("avahi.conf", QStringLiteral("[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\n"
                                       "enable-dbus=yes\n[wide-area]\nenable-wide-area=no\n"
                                       "[publish]\npublish-workstation=no\npublish-hinfo=no\n"));
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", address);
    // The code under test reaches the daemon through the same variable.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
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
  [[nodiscard]] const QProcessEnvironment& env() const { return environment; }
  [[nodiscard]] QString avahiConfig() const { return folder.filePath("avahi.conf"); }

 private:
  void write(const QString& name, const QString& text) {
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
      problem = "cannot write " + name;
    }
  }

  QTemporaryDir folder;
  QString address;
  QString problem;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  QProcess bus;
};

// An avahi-daemon on the private bus and the services a test announces through it.
// Runs as root only (the daemon's files); the daemon's pid file is machine-wide.
class PrivateAvahi {
 public:
  explicit PrivateAvahi(const PrivateBus& bus) : bus(bus) {
    QObject::connect(&daemon, &QProcess::readyRead, &daemon,
                     [this] { daemonLog += daemon.readAll(); });
    if (bus.whyNot().isEmpty()) startDaemon();
  }
  ~PrivateAvahi() {
    for (const auto& publisher : publishers) stopProcess(*publisher);
    stopProcess(daemon);
  }
  PrivateAvahi(const PrivateAvahi&) = delete;
  PrivateAvahi& operator=(const PrivateAvahi&) = delete;

  [[nodiscard]] QString whyNot() const {
    if (!bus.whyNot().isEmpty()) return bus.whyNot();
    return daemonLog.contains("Server startup complete")
               ? QString()
               : "avahi-daemon did not start: " + QString::fromUtf8(daemonLog);
  }

  void startDaemon() {
    daemonLog.clear();
    daemon.setProcessEnvironment(bus.env());
    daemon.setProcessChannelMode(QProcess::MergedChannels);
    daemon.start("avahi-daemon",
                 {"-f", bus.avahiConfig(), "--no-drop-root", "--no-chroot", "--no-rlimits"});
    test::waitUntil([&] { return daemonLog.contains("Server startup complete"); }, test::longWait);
  }
  void stopDaemon() { stopProcess(daemon); }

  // Announces a service until `unpublish` (or the end of the test).
  QProcess& publish(const QString& name, quint16 port, const QStringList& txt) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(bus.env());
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start("avahi-publish",
                   QStringList{"-s", name, "_slam._tcp", QString::number(port)} + txt);
    QProcess& started = *process;
    publishers.push_back(std::move(process));
    return started;
  }
  static void unpublish(QProcess& publisher) { stopProcess(publisher); }

 private:
  const PrivateBus& bus;
  QProcess daemon;
  QByteArray daemonLog;
  std::vector<std::unique_ptr<QProcess>> publishers;
};

}  // namespace veyrun::test
