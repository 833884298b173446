#include "support/MosquittoBroker.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include "support/Waits.h"

namespace streamhop::test {

quint16 freeLoopbackPort() {
  QTcpServer server;
  if (!server.listen(QHostAddress::LocalHost, 0)) return 0;
  return server.serverPort();
}

MosquittoBroker::MosquittoBroker() : brokerPort(freeLoopbackPort()) {
  QFile config(folder.filePath(QStringLiteral("mosquitto.conf")));
  if (config.open(QIODevice::WriteOnly)) {
    config.write(QStringLiteral("listener %1 127.0.0.1\n"
                                "allow_anonymous true\n"
                                "persistence false\n"
                                "log_type all\n"
                                "log_dest stderr\n")
                     .arg(brokerPort)
                     .toUtf8());
  }
}

MosquittoBroker::~MosquittoBroker() {
  stop();
}

QString MosquittoBroker::url() const {
  return QStringLiteral("tcp://127.0.0.1:%1").arg(brokerPort);
}

bool MosquittoBroker::start() {
  stop();
  process = std::make_unique<QProcess>();
  process->setProcessChannelMode(QProcess::MergedChannels);
  process->setStandardOutputFile(folder.filePath(QStringLiteral("broker-%1.log").arg(runs++)));
  process->start(QStringLiteral("mosquitto"),
                 {QStringLiteral("-c"), folder.filePath(QStringLiteral("mosquitto.conf")),
                  QStringLiteral("-v")});
  if (!process->waitForStarted(5000)) return false;
  return waitUntil(
      [this] {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, brokerPort);
        return probe.waitForConnected(200);
      },
      longWait);
}

void MosquittoBroker::stop() {
  if (!process) return;
  process->terminate();
  if (!process->waitForFinished(5000)) {
    process->kill();
    process->waitForFinished(5000);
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

}  // namespace streamhop::test

namespace streamhop::test {

QString MosquittoBroker::lastRunLog() const {
  QFile file(folder.filePath(QStringLiteral("broker-%1.log").arg(runs - 1)));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace streamhop::test
