/*
 * Turns a control request into compact JSON and back, accepting absent members but not wrongly
 * typed ones.
 */
#include "app/module/server/MqttControlRequestMsg.h"

#include <QJsonDocument>

namespace streamhop {

QByteArray MqttControlRequestMsg::toJson() const {
  return QJsonDocument(
             QJsonObject{{QStringLiteral("action"), action}, {QStringLiteral("params"), params}})
      .toJson(QJsonDocument::Compact);
}

bool MqttControlRequestMsg::fromJson(const QByteArray& bytes, MqttControlRequestMsg& out) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return false;
  const QJsonObject object = document.object();
  const QJsonValue action = object.value(QStringLiteral("action"));
  const QJsonValue params = object.value(QStringLiteral("params"));
  // A missing or null action passes and becomes empty text below, while a number such as 5 is
  // refused. Both type checks precede the assignments, so a false return leaves out as it was.
  if (!action.isString() && !action.isUndefined() && !action.isNull()) return false;
  if (!params.isObject() && !params.isUndefined() && !params.isNull()) return false;
  out.action = action.toString();
  out.params = params.toObject();
  return true;
}

}  // namespace streamhop
