#include "kavo/common/log/LogRecord.h"

#include <cstdlib>

namespace kavo {

LogRecord::LogRecord(QString msg, QString tag, QDateTime time)
    : message(std::move(msg)), source(std::move(tag)), madeAt(std::move(time)) {}

QString LogRecord::zoneOffsetText(int offsetSeconds) {
  // Integer division truncates towards zero: less than an hour west is "+00".
  const int hours = offsetSeconds / 3600;
  return (hours < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
         QString::number(std::abs(hours)).rightJustified(2, QLatin1Char('0'));
}

QString LogRecord::toString() const {
  return madeAt.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz")) +
         zoneOffsetText(madeAt.offsetFromUtc()) + QLatin1Char(' ') + source + QLatin1Char(' ') +
         message;
}

QJsonObject LogRecord::toJson() const {
  // The clock has millisecond resolution, so there are never microseconds to add.
  return {
      {QStringLiteral("tag"), source},
      {QStringLiteral("msg"), message},
      {QStringLiteral("time"), madeAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))},
  };
}

}  // namespace kavo
