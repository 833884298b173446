/*
 * Writes a result as one line of text, with its state first and its data as compact JSON.
 */
#include "slam/service/ResultData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace veyrun {
namespace {

QString jsonText(const QJsonValue& value) {
  if (value.isObject()) {
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
  }
  if (value.isArray()) {
    return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
  }
  // Text is written without quotes, so the string "5" and the number 5 look alike.
  if (value.isString()) return value.toString();
  if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  if (value.isDouble())
    return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
  return QStringLiteral("null");
}

}  // namespace

QString ResultData::toString() const {
  // Both values go into one arg call, so a "%2" inside the state's message is not taken for a
  // place marker.
  return QStringLiteral("ResultData{state: %1, data: %2}")
      .arg(state.toString(), data ? jsonText(*data) : QStringLiteral("null"));
}

}  // namespace veyrun
