/*
 * Runs mosquitto_sub as a child process and turns its standard output back into messages. start()
 * launches it and returns true once the broker's log shows the subscription confirmed for this
 * recorder's client id. A read handler appends output to one buffer as events run, and messages()
 * parses that buffer from the beginning on each call, so it returns the whole history rather than
 * the news since the last call.
 */
#include "MqttSubRecorder.h"

#include <QCoreApplication>

#include "support/TestTimeout.h"

namespace veyrun::test {

MqttSubRecorder::MqttSubRecorder(const MqttTestBroker& broker, QString filter)
    : broker(broker), filter(std::move(filter)) {
  // The process id separates test programs running side by side and the counter separates
  // recorders within one: a broker ends the older session when a client id is used again.
  static int made = 0;
  clientId = QStringLiteral("recorder_%1_%2").arg(QCoreApplication::applicationPid()).arg(made++);
}

MqttSubRecorder::~MqttSubRecorder() {
  process.terminate();
  if (!process.waitForFinished(veyrun_test::scaledMs(5000))) {
    process.kill();
    process.waitForFinished(veyrun_test::scaledMs(5000));
  }
}

bool MqttSubRecorder::start() {
  QObject::connect(&process, &QProcess::readyReadStandardOutput,
                   [this] { output += process.readAllStandardOutput(); });
  process.start(QStringLiteral("mosquitto_sub"),
                {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                 QString::number(broker.port()), QStringLiteral("-i"), clientId,
                 QStringLiteral("-t"), filter, QStringLiteral("-F"), QStringLiteral("%t %x")});
  if (!process.waitForStarted(veyrun_test::scaledMs(5000))) return false;
  return waitUntil(
      [this] { return broker.log().contains(QStringLiteral("Sending SUBACK to ") + clientId); },
      longWait);
}

QList<MqttMessage> MqttSubRecorder::messages() {
  QCoreApplication::processEvents();
  QList<MqttMessage> received;
  // A line still being written waits for the next call.
  const QByteArray whole = output.left(output.lastIndexOf('\n') + 1);
  // Without a line break lastIndexOf gives -1, so whole is empty and nothing is returned yet.
  for (const QByteArray& line : whole.split('\n')) {
    if (line.isEmpty()) continue;
    const qsizetype space = line.indexOf(' ');
    if (space < 0) {
      received.push_back({QString::fromUtf8(line), {}});  // an empty payload prints no hex
      continue;
    }
    received.push_back(
        {QString::fromUtf8(line.left(space)), QByteArray::fromHex(line.mid(space + 1))});
  }
  return received;
}

}  // namespace veyrun::test
