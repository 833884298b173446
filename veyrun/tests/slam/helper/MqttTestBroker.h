#pragma once

#include <QByteArray>
#include <QString>

#include "support/MosquittoBroker.h"

namespace veyrun::test {

// The relay tests' mosquitto, under the names the app's MQTT tests use.
class MqttTestBroker : public streamhop::test::MosquittoBroker {
 public:
  using MosquittoBroker::MosquittoBroker;

  [[nodiscard]] QString serverUri() const { return url(); }
  // How often the log holds text.
  [[nodiscard]] int count(const QString& text) const { return static_cast<int>(log().count(text)); }
};

// Runs mosquitto_pub once: payload from a file, so any bytes go.
[[nodiscard]] bool publishWithMosquittoPub(const MqttTestBroker& broker, const QString& topic,
                                           const QByteArray& payload);

}  // namespace veyrun::test
