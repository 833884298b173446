#pragma once

#include <memory>
#include <vector>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "support/TestTimeout.h"

namespace veyrun::test {

// An avahi-daemon on a private system bus, and the services a test announces
// through it. Loopback only, so no announcement leaves the machine. Runs as
// root only (the daemon's files); the daemon's pid file is machine-wide, so
// its tests hold a CTest resource lock. The D-Bus library reads the bus
// address once per process: one instance per test process.
class PrivateAvahi {
 public:
  PrivateAvahi() {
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
    const QString address = "unix:path=" + folder.filePath("system_bus");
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
    write("avahi.conf", QStringLiteral("[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\n"
                                       "enable-dbus=yes\n[wide-area]\nenable-wide-area=no\n"
                                       "[publish]\npublish-workstation=no\npublish-hinfo=no\n"));
    if (!problem.isEmpty()) return;
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", address);
    // The code under test reaches the daemon through the same variable.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
    start(bus, "dbus-daemon",
          {"--config-file=" + folder.filePath("bus.conf"), "--nofork", "--nopidfile"});
    if (!waitUntil([&] { return QFile::exists(folder.filePath("system_bus")); })) {
      problem = "dbus-daemon did not start: " + QString::fromUtf8(bus.readAll());
      return;
    }
    QObject::connect(&daemon, &QProcess::readyRead, &daemon,
                     [this] { daemonLog += daemon.readAll(); });
    start(daemon, "avahi-daemon",
          {"-f", folder.filePath("avahi.conf"), "--no-drop-root", "--no-chroot", "--no-rlimits"});
    if (!waitUntil([&] { return daemonLog.contains("Server startup complete"); }, longWait)) {
      problem = "avahi-daemon did not start: " + QString::fromUtf8(daemonLog);
    }
  }
  ~PrivateAvahi() {
    for (const auto& publisher : publishers) stop(*publisher);
    stop(daemon);
    stop(bus);
  }
  PrivateAvahi(const PrivateAvahi&) = delete;
  PrivateAvahi& operator=(const PrivateAvahi&) = delete;

  // Empty when the daemon runs; otherwise why it does not.
  [[nodiscard]] const QString& whyNot() const { return problem; }

  // Announces a "_slam._tcp" service until `unpublish` (or the end of the test).
  QProcess& publish(const QString& name, quint16 port, const QStringList& txt) {
    publishers.push_back(std::make_unique<QProcess>());
    start(*publishers.back(), "avahi-publish",
          QStringList{"-s", name, "_slam._tcp", QString::number(port)} + txt);
    return *publishers.back();
  }
  static void unpublish(QProcess& publisher) { stop(publisher); }

 private:
  void start(QProcess& process, const QString& program, const QStringList& arguments) {
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
  }
  static void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
      process.kill();
      process.waitForFinished(5000);
    }
  }
  void write(const QString& name, const QString& text) {
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
      problem = "cannot write " + name;
    }
  }

  QTemporaryDir folder;
  QString problem;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  QProcess bus;
  QProcess daemon;
  QByteArray daemonLog;
  std::vector<std::unique_ptr<QProcess>> publishers;
};

}  // namespace veyrun::test
