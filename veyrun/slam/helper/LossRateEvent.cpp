/*
 * Formats the package total with the time the caller passes, leaving out receivedData.
 */
#include "slam/helper/LossRateEvent.h"

namespace veyrun {

QString LossRateEvent::toString(const QDateTime& now) const {
  return QStringLiteral("LossRateEvent{总接收: %1, %2}")
      .arg(QString::number(total), now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
}

}  // namespace veyrun
