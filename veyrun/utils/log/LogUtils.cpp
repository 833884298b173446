/*
 * Turns a log call into one queued line of the app ring. The overloads of messageText first reduce
 * the message to text: variants go through JSON values or plain strings, and containers end as
 * compact JSON. printLog then moves the old log over if that is still to be done, and hands the
 * pieces to the writer with the time of the call.
 */
#include "utils/log/LogUtils.h"

#include <cmath>

#include <QDateTime>
#include <QJsonDocument>
#include <QLocale>

#include "kavo/common/log/OvLogWriter.h"
#include "utils/log/LogMigrateHelper.h"
#include "utils/log/LogRecord.h"

namespace veyrun {
namespace {
// A level outside the enum ends the program through qFatal, so a new level needs its letter here.
QStringView levelLetter(int level) {
  switch (level) {
    case 0:
      return u"D";
    case 1:
      return u"I";
    case 2:
      return u"E";
  }
  qFatal("log level %d outside 0 to 2", level);
}
}  // namespace

void LogUtils::printLog(const QString& tag, const QString& operation, Level level,
                        const QString& message) {
  // The old log's lines come before this run's.
  LogMigrateHelper::instance().migrate();
  // The record's text form, in pieces the writer's queue copies; its time is written out on
  // the writer's thread.
  static kavo::OvLogWriter& appRing = kavo::OvLogWriter::get(QStringLiteral("app"));
  // With Info, tag "Gps", operation "start" and message "ok", the pieces join to "I Gps::start
  // ok".
  appRing.saveTimed(
      QDateTime::currentMSecsSinceEpoch(), &LogRecord::appendTimeText,
      {levelLetter(static_cast<int>(level)), u" ", tag, u"::", operation, u" ", message});
}

QString LogUtils::messageText(const QVariant& message) {
  if (!message.isValid()) return QStringLiteral("null");
  // These types must be caught before the string conversion below: a list of several strings would
  // convert to empty text, and 500000.0 would lose its decimal.
  switch (message.metaType().id()) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QJsonObject:
    case QMetaType::QJsonArray:
    case QMetaType::QJsonValue:
      return messageText(QJsonValue::fromVariant(message));
    case QMetaType::Double:
    case QMetaType::Float:
      return messageText(message.toDouble());
    default:
      break;
  }
  if (message.canConvert<QString>()) return message.toString();
  return messageText(QJsonValue::fromVariant(message));
}

// A string on its own is logged without quotes, unlike one inside an object or array. A lone
// number takes the double path, so 3 reads "3.0", while {"n":3} keeps its 3.
QString LogUtils::messageText(const QJsonValue& message) {
  switch (message.type()) {
    case QJsonValue::String:
      return message.toString();
    case QJsonValue::Object:
      return messageText(message.toObject());
    case QJsonValue::Array:
      return messageText(message.toArray());
    case QJsonValue::Bool:
      return messageText(message.toBool());
    case QJsonValue::Double:
      return messageText(message.toDouble());
    case QJsonValue::Null:
    case QJsonValue::Undefined:
      break;
  }
  return QStringLiteral("null");
}

QString LogUtils::messageText(const QJsonObject& message) {
  return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

QString LogUtils::messageText(const QJsonArray& message) {
  return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

QString LogUtils::messageText(double message) {
  const double magnitude = std::abs(message);
  // Very small or large values get an exponent: 5e-7 gives "5e-07", 1e21 gives "1e+21". Zero is
  // exempt and becomes "0.0" below.
  if (!std::isfinite(message) || (magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21))) {
    return QString::number(message, 'g', QLocale::FloatingPointShortest);
  }
  // A whole double keeps one decimal, so 500000.0 does not read as an integer.
  if (message == std::trunc(message)) return QString::number(message, 'f', 1);
  return QString::number(message, 'f', QLocale::FloatingPointShortest);
}

}  // namespace veyrun
