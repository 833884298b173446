#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>

#include "MqttTestBroker.h"
#include "slam/helper/MqttTool.h"

namespace veyrun::test {

// mosquitto_sub on a topic filter, recording every message it prints (payloads in hex, so
// any bytes survive the trip through its output).
class MqttSubRecorder {
 public:
  MqttSubRecorder(const MqttTestBroker& broker, QString filter);
  ~MqttSubRecorder();
  MqttSubRecorder(const MqttSubRecorder&) = delete;
  MqttSubRecorder& operator=(const MqttSubRecorder&) = delete;

  // True once the broker has confirmed the subscription.
  [[nodiscard]] bool start();
  // What arrived so far, in order (runs the event loop's pending reads first).
  [[nodiscard]] QList<MqttMessage> messages();

 private:
  const MqttTestBroker& broker;
  QString filter;
  QString clientId;
  QProcess process;
  QByteArray output;
};

}  // namespace veyrun::test
