#include "utils/log/LogRecord.h"

namespace veyrun {

QString LogRecord::toString() const {
  return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char(' ') + tag +
         QLatin1Char(' ') + type + QLatin1Char(' ') + msg;
}

QJsonObject LogRecord::toJson() const {
  // Six decimals of the second; the clock stops at milliseconds.
  return {
      {QStringLiteral("tag"), tag},
      {QStringLiteral("type"), type},
      {QStringLiteral("msg"), msg},
      {QStringLiteral("time"), time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz'000'"))},
  };
}

}  // namespace veyrun
