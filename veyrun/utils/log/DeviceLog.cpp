#include "utils/log/DeviceLog.h"

#include <QDateTime>

#include "kavo/common/log/OvLogWriter.h"
#include "utils/log/LogRecord.h"

namespace veyrun {

void DeviceLog::write(const QString& tag, const QString& message, bool success) {
  // The text form of the record {I or E, tag, message, now}; the writer's
  // thread writes out its time. The writer prints its failures.
  static kavo::OvLogWriter& deviceRing = kavo::OvLogWriter::get(QStringLiteral("deviceLog"));
  deviceRing.saveTimed(QDateTime::currentMSecsSinceEpoch(), &LogRecord::appendTimeText,
                       {success ? u"I" : u"E", u" ", tag, u" ", message});
}

}  // namespace veyrun
