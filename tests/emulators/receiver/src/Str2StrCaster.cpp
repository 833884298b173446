/*
 * Runs the external str2str program as a child process and reports when its caster port takes
 * connections. start() picks two ports, launches the child and polls the caster port until it
 * answers, the child ends or the deadline passes. stop(), which the destructor also runs, ends the
 * child.
 */
#include "Str2StrCaster.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace veyrun::emulator {
namespace {

// A port free on every IPv4 interface, as str2str binds them all.
quint16 freePort() {
  QTcpServer probe;
  // Port 0 lets the system choose. The probe closes on return, which releases the number for
  // str2str to bind; 0 reports a failure.
  if (!probe.listen(QHostAddress::AnyIPv4, 0)) return 0;
  return probe.serverPort();
}

bool answers(quint16 port) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  const bool up = socket.waitForConnected(200);
  socket.abort();
  return up;
}

}  // namespace

Str2StrCaster::~Str2StrCaster() {
  stop();
}

bool Str2StrCaster::isInstalled() {
  return !QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty();
}

bool Str2StrCaster::start() {
  const quint16 input = freePort();
  caster = freePort();
  // The first probe is closed before the second opens, so the system may hand out the same number
  // twice.
  if (input == 0 || caster == 0 || input == caster) return false;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(
      QStringLiteral("str2str"),
      {QStringLiteral("-in"), QStringLiteral("tcpsvr://:%1").arg(input), QStringLiteral("-out"),
       QStringLiteral("ntripc://:%1/%2:RTCM32;RTCM 3.2;1004(1),1005(10);2;GPS+GLO;SNIP;"
                      "CHN;31.00;121.00;0;0;sNTRIP;none;N;N;0;")
           .arg(caster)
           .arg(QString::fromLatin1(mountPoint))});
  if (!process.waitForStarted(5000)) return false;
  const QDeadlineTimer deadline(10000);
  while (!deadline.hasExpired()) {
    // A child that exits early ends the wait at once instead of using up the ten seconds.
    if (process.state() != QProcess::Running) return false;
    if (answers(caster)) return true;
    QThread::msleep(50);
  }
  return false;
}

void Str2StrCaster::stop() {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(5000)) {
    process.kill();
    process.waitForFinished(2000);
  }
}

QString Str2StrCaster::output() {
  return QString::fromLocal8Bit(process.readAll());
}

}  // namespace veyrun::emulator
