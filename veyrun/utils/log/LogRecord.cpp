#include "utils/log/LogRecord.h"

#include <limits>

namespace veyrun {

QString LogRecord::toString() const {
  return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char(' ') + tag +
         QLatin1Char(' ') + type + QLatin1Char(' ') + msg;
}

QString LogRecord::timeText(qint64 msecsSinceEpoch) {
  // Zone offsets change on whole seconds, so one second has one text.
  struct SecondText {
    qint64 second = std::numeric_limits<qint64>::min();
    QString text;
  };
  thread_local SecondText cached;
  const qint64 millis = ((msecsSinceEpoch % 1000) + 1000) % 1000;
  const qint64 second = (msecsSinceEpoch - millis) / 1000;
  if (second != cached.second) {
    cached.text = QDateTime::fromMSecsSinceEpoch(second * 1000)
                      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss."));
    cached.second = second;
  }
  QString text;
  text.reserve(cached.text.size() + 3);
  text += cached.text;
  text += QChar(char16_t(u'0' + millis / 100));
  text += QChar(char16_t(u'0' + millis / 10 % 10));
  text += QChar(char16_t(u'0' + millis % 10));
  return text;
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
