/*
 * Reads the platform's time zone and names a UTC offset.
 */
#include "slam/controllers/SlamClockSources.h"

#include <cstdlib>

#include <QTimeZone>

namespace veyrun {

LocalTimeZone systemTimeZone() {
  const QDateTime now = QDateTime::currentDateTime();
  return {.ianaName = QString::fromUtf8(QTimeZone::systemTimeZoneId()),
          .offsetSeconds = now.offsetFromUtc()};
}

QString etcGmtZone(int offsetSeconds) {
  // 19800 s gives "Etc/GMT+5"; -1800 s gives "Etc/GMT-0", as the sign comes from the seconds.
  const int hours = offsetSeconds / 3600;
  return QStringLiteral("Etc/GMT") + (offsetSeconds < 0 ? u'-' : u'+') +
         QString::number(std::abs(hours));
}

}  // namespace veyrun
