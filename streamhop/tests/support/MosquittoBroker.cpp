/*
 * Runs mosquitto as a child process on a loopback port, with its configuration, password file and
 * one log file per run in a temporary folder. start() writes the configuration and calls
 * startOnce(), which launches the process and probes the port; until one run has served, it may
 * retry on another port. After that, port and configuration stay fixed, so clients can reconnect
 * after a restart.
 */
#include "support/MosquittoBroker.h"

#include <pwd.h>
#include <unistd.h>

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include "support/Waits.h"

namespace streamhop::test {
namespace {

// Run as root, mosquitto would drop to its own user, which cannot read the test's folder.
QString currentUser() {
  const passwd* entry = getpwuid(geteuid());
  return entry ? QString::fromLocal8Bit(entry->pw_name) : QStringLiteral("root");
}

bool accepts(quint16 port) {
  QTcpSocket probe;
  probe.connectToHost(QHostAddress::LocalHost, port);
  return probe.waitForConnected(200);
}

}  // namespace

quint16 freeLoopbackPort() {
  QTcpServer server;
  // The port is released when server goes out of scope, so another program can take it before the
  // caller does; 0 means none could be bound.
  if (!server.listen(QHostAddress::LocalHost, 0)) return 0;
  return server.serverPort();
}

MosquittoBroker::MosquittoBroker(std::optional<Account> account)
    : account(std::move(account)), brokerPort(freeLoopbackPort()) {}

MosquittoBroker::~MosquittoBroker() {
  stop();
}

QString MosquittoBroker::url() const {
  return QStringLiteral("tcp://127.0.0.1:%1").arg(brokerPort);
}

bool MosquittoBroker::writeConfig() {
  QString text = QStringLiteral(
                     "listener %1 127.0.0.1\n"
                     "persistence false\n"
                     "log_type all\n"
                     "log_dest stderr\n"
                     "user %2\n")
                     .arg(brokerPort)
                     .arg(currentUser());
  if (account) {
    const QString passwords = folder.filePath(QStringLiteral("passwords"));
    // execute() returns the exit code, or a negative value when the tool cannot start or crashes,
    // so one comparison covers all failures. The -c option creates the file anew on each attempt.
    const int made = QProcess::execute(
        QStringLiteral("mosquitto_passwd"),
        {QStringLiteral("-b"), QStringLiteral("-c"), passwords, account->user, account->password});
    if (made != 0) return false;
    text += QStringLiteral("allow_anonymous false\npassword_file %1\n").arg(passwords);
  } else {
    text += QStringLiteral("allow_anonymous true\n");
  }
  QFile config(folder.filePath(QStringLiteral("mosquitto.conf")));
  return config.open(QIODevice::WriteOnly) && config.write(text.toUtf8()) == text.toUtf8().size();
}

bool MosquittoBroker::startOnce() {
  process = std::make_unique<QProcess>();
  // The configuration logs to stderr, and merging the channels brings that into the standard
  // output file.
  process->setProcessChannelMode(QProcess::MergedChannels);
  // runs counts failed attempts too: if the first fails and the second serves, log() joins
  // broker-0.log and broker-1.log, and lastRunLog() reads only the latter.
  process->setStandardOutputFile(folder.filePath(QStringLiteral("broker-%1.log").arg(runs++)));
  process->start(QStringLiteral("mosquitto"),
                 {QStringLiteral("-c"), folder.filePath(QStringLiteral("mosquitto.conf")),
                  QStringLiteral("-v")});
  if (!process->waitForStarted(veyrun_test::scaledMs(5000))) return false;
  // A broker that exits (its port taken) must not pass for the program that took the port.
  return waitUntil([this] { return process->state() != QProcess::Running || accepts(brokerPort); },
                   longWait) &&
         process->state() == QProcess::Running;
}

bool MosquittoBroker::start() {
  stop();
  if (served) return startOnce();
  // Another test may take the free port first: try a few.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (attempt > 0) brokerPort = freeLoopbackPort();
    // The port is part of the configuration, so each attempt writes it again.
    if (!writeConfig()) return false;
    if (startOnce()) {
      served = true;
      return true;
    }
    stop();
  }
  return false;
}

void MosquittoBroker::stop() {
  if (!process) return;
  process->terminate();
  if (!process->waitForFinished(veyrun_test::scaledMs(5000))) {
    process->kill();
    process->waitForFinished(veyrun_test::scaledMs(5000));
  }
  process.reset();
}

QString MosquittoBroker::log() const {
  QString text;
  for (int i = 0; i < runs; ++i) {
    QFile file(folder.filePath(QStringLiteral("broker-%1.log").arg(i)));
    if (file.open(QIODevice::ReadOnly)) text += QString::fromUtf8(file.readAll());
  }
  return text;
}

QString MosquittoBroker::lastRunLog() const {
  // Before the first start the number is -1; no such file exists and the result is empty.
  QFile file(folder.filePath(QStringLiteral("broker-%1.log").arg(runs - 1)));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace streamhop::test
