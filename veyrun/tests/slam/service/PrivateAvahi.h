/*
 * Runs a real avahi-daemon, and one avahi-publish process for each announced service, on the bus
 * it is given. Construction goes from looking for obstacles to writing the config and starting the
 * daemon, and stops at the first problem, so a caller must ask `whyNot` before it publishes.
 * Daemon output gathers in one log, which both the wait at start-up and `whyNot` search for the
 * daemon's ready line.
 */
#pragma once

#include <memory>
#include <vector>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "support/PrivateBus.h"
#include "support/TestTimeout.h"

namespace veyrun::test {

// An avahi-daemon on the private bus and the services a test announces through it.
// Runs as root only (the daemon's files); the daemon's pid file is machine-wide.
class PrivateAvahi {
 public:
  explicit PrivateAvahi(const PrivateBus& bus) : bus(bus) {
    QObject::connect(&daemon, &QProcess::readyRead, &daemon,
                     [this] { daemonLog += daemon.readAll(); });
    problem = bus.whyNot();
    for (const char* program : {"avahi-daemon", "avahi-publish"}) {
      if (problem.isEmpty() && QStandardPaths::findExecutable(program).isEmpty()) {
        problem = QStringLiteral("%1 is not installed").arg(program);
      }
    }
    if (problem.isEmpty()) writeConfig();
    if (problem.isEmpty()) startDaemon();
  }
  ~PrivateAvahi() {
    // Publishers are stopped first, while the daemon they registered with is still running.
    for (const auto& publisher : publishers) stopProcess(*publisher);
    stopProcess(daemon);
  }
  PrivateAvahi(const PrivateAvahi&) = delete;
  PrivateAvahi& operator=(const PrivateAvahi&) = delete;

  // Judges the latest start, not whether the daemon runs now: stopping it leaves the log, and so
  // an empty answer, in place.
  [[nodiscard]] QString whyNot() const {
    if (!problem.isEmpty()) return problem;
    return daemonLog.contains("Server startup complete")
               ? QString()
               : "avahi-daemon did not start: " + QString::fromUtf8(daemonLog);
  }

  void startDaemon() {
    // Without this, a restart would find the ready line of the run before and not wait at all.
    daemonLog.clear();
    daemon.setProcessEnvironment(bus.env());
    daemon.setProcessChannelMode(QProcess::MergedChannels);
    daemon.start("avahi-daemon", {"-f", folder.filePath("avahi.conf"), "--no-drop-root",
                                  "--no-chroot", "--no-rlimits"});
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
    // The reference stays valid when the vector grows, because only the owning pointers move, not
    // the process.
    QProcess& started = *process;
    publishers.push_back(std::move(process));
    return started;
  }
  static void unpublish(QProcess& publisher) { stopProcess(publisher); }

 private:
  void writeConfig() {
    // Loopback only, so no announcement leaves the machine.
    QFile config(folder.filePath("avahi.conf"));
    if (!folder.isValid() || !config.open(QIODevice::WriteOnly) ||
        config.write("[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\n"
                     "enable-dbus=yes\n[wide-area]\nenable-wide-area=no\n"
                     "[publish]\npublish-workstation=no\npublish-hinfo=no\n") < 0) {
      problem = "cannot write avahi.conf";
    }
  }

  const PrivateBus& bus;
  QTemporaryDir folder;
  QString problem;
  QProcess daemon;
  QByteArray daemonLog;
  std::vector<std::unique_ptr<QProcess>> publishers;
};

}  // namespace veyrun::test
