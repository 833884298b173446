/*
 * Turns a control reply into compact JSON and back, refusing wrongly typed members.
 */
#include "app/module/server/MqttControlResponseMsg.h"

#include <QJsonDocument>

namespace streamhop {

QByteArray MqttControlResponseMsg::toJson() const {
  return QJsonDocument(
             QJsonObject{{QStringLiteral("error"), error}, {QStringLiteral("data"), data}})
      .toJson(QJsonDocument::Compact);
}

std::optional<MqttControlResponseMsg> MqttControlResponseMsg::fromJson(const QByteArray& bytes) {
  QJsonParseError parseError{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
  // A top-level array such as [] parses without an error, so the object check is needed as well.
  if (parseError.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject object = document.object();
  const QJsonValue error = object.value(QStringLiteral("error"));
  const QJsonValue data = object.value(QStringLiteral("data"));
  // A missing key reads as undefined and an explicit null as null; both convert to empty below, so
  // {} gives an empty error and empty data.
  const auto absent = [](const QJsonValue& v) { return v.isUndefined() || v.isNull(); };
  if (!error.isString() && !absent(error)) return std::nullopt;
  if (!data.isObject() && !absent(data)) return std::nullopt;
  return MqttControlResponseMsg{error.toString(), data.toObject()};
}

}  // namespace streamhop
