/*
 * Fills seven numbered places in order from the time as given, with no zone conversion; the parts
 * are plain numbers.
 */
#include "ui/home/LasFileName.h"

namespace veyrun {

QString lasFileName(const QDateTime& localTime) {
  const QDate date = localTime.date();
  const QTime time = localTime.time();
  return QStringLiteral("SLAM-%1-%2-%3-%4-%5-%6-%7.las")
      .arg(date.year())
      .arg(date.month())
      .arg(date.day())
      .arg(time.hour())
      .arg(time.minute())
      .arg(time.second())
      .arg(time.msec());
}

}  // namespace veyrun
