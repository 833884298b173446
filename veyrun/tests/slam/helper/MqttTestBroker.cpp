/*
 * Publishes one message by writing the payload to a numbered file in the broker's folder and
 * running mosquitto_pub on it, blocking until that exits.
 */
#include "MqttTestBroker.h"

#include <QFile>
#include <QProcess>

namespace veyrun::test {

bool publishWithMosquittoPub(const MqttTestBroker& broker, const QString& topic,
                             const QByteArray& payload) {
  static int files = 0;
  const QString path = broker.folderPath(QStringLiteral("payload-%1").arg(files++));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(payload) != payload.size()) return false;
  // Flushes buffered bytes to disk; mosquitto_pub would otherwise read a short file.
  file.close();
  return QProcess::execute(QStringLiteral("mosquitto_pub"),
                           {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                            QString::number(broker.port()), QStringLiteral("-t"), topic,
                            QStringLiteral("-f"), path}) == 0;
}

}  // namespace veyrun::test
