/*
 * Turns a request outcome into text for the log, writing absent headers, message or data as the
 * word null.
 */
#include "api/ResultData.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace veyrun::api {
namespace {

QString resultValueText(const QVariant& value) {
  if (value.isNull() || !value.isValid()) return QStringLiteral("null");
  // QVariant::toString() yields an empty string for a map or a list, so these go through compact
  // JSON instead: a map holding a = 1 prints as {"a":1}.
  if (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantList) {
    return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
  }
  return value.toString();
}

}  // namespace

QString ResultData::toString() const {
  return QStringLiteral("ResultData{data: ") + resultValueText(data) +
         QStringLiteral(", isSuccess: ") +
         (isSuccess ? QStringLiteral("true") : QStringLiteral("false")) +
         QStringLiteral(", status: ") + QString::number(code) + QStringLiteral(", headers: ") +
         (headers ? resultValueText(*headers) : QStringLiteral("null")) +
         QStringLiteral(", message: ") + message.value_or(QStringLiteral("null")) +
         QStringLiteral("}");
}

}  // namespace veyrun::api
