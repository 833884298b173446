#pragma once

#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace streamhop {

// A scanner's reply: {"error": text, empty on success; "data": object}.
struct MqttControlResponseMsg {
  QString error;
  QJsonObject data;

  [[nodiscard]] QByteArray toJson() const;
  // Nothing when the bytes are not JSON or a member has the wrong type; a missing or
  // null member is empty.
  [[nodiscard]] static std::optional<MqttControlResponseMsg> fromJson(const QByteArray& bytes);
};

}  // namespace streamhop
