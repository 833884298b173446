#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace streamhop {

// A control request published to a scanner: {"action": text, "params": object}.
struct MqttControlRequestMsg {
  QString action;
  QJsonObject params;

  [[nodiscard]] QByteArray toJson() const;
  // False when the bytes are not such an object.
  [[nodiscard]] static bool fromJson(const QByteArray& bytes, MqttControlRequestMsg& out);
};

}  // namespace streamhop
