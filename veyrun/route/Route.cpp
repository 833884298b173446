/*
 * Turns a route argument into log text: maps become compact JSON, other values their string form
 * or, failing that, their type name, and the text is redacted before it is returned.
 */
#include "route/Route.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include "kavo/common/log/LogRedaction.h"

namespace veyrun {

QString argumentText(const QVariant& argument) {
  if (!argument.isValid()) return QStringLiteral("null");
  const QJsonValue json = QJsonValue::fromVariant(argument);
  QString text;
  if (json.isObject()) {
    text = QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
  } else if (argument.canConvert<QString>()) {
    text = argument.toString();
  } else {
    text = QString::fromLatin1(argument.typeName());
  }
  return kavo::redactSecrets(text);
}

}  // namespace veyrun
