#include "utils/log/LogRecord.h"

#include <limits>

namespace veyrun {

QString LogRecord::toString() const {
  return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char(' ') + tag +
         QLatin1Char(' ') + type + QLatin1Char(' ') + msg;
}

void LogRecord::appendTimeText(qint64 msecsSinceEpoch, QByteArray& utf8) {
  // Zone offsets change on whole seconds, so one second has one text.
  struct SecondText {
    qint64 second = std::numeric_limits<qint64>::min();
    QByteArray text;
  };
  thread_local SecondText cached;
  const qint64 millis = ((msecsSinceEpoch % 1000) + 1000) % 1000;
  const qint64 second = (msecsSinceEpoch - millis) / 1000;
  if (second != cached.second) {
    cached.text = QDateTime::fromMSecsSinceEpoch(second * 1000)
                      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss."))
                      .toUtf8();
    cached.second = second;
  }
  // As a view: appending a whole QByteArray to an empty one shares it, and the
  // digits would then copy it.
  utf8.append(QByteArrayView(cached.text));
  const char digits[3] = {char('0' + millis / 100), char('0' + millis / 10 % 10),
                          char('0' + millis % 10)};
  utf8.append(digits, 3);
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
