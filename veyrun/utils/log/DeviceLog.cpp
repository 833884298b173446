#include "utils/log/DeviceLog.h"

#include <QDateTime>

#include "kavo/common/log/OvLogWriter.h"
#include "utils/log/LogRecord.h"

namespace veyrun {

void DeviceLog::write(const QString& tag, const QString& message, bool success) {
  const LogRecord record{.tag = success ? QStringLiteral("I") : QStringLiteral("E"),
                         .type = tag,
                         .msg = message,
                         .time = QDateTime::currentDateTime()};
  // The writer has printed a failure already.
  static_cast<void>(kavo::OvLogWriter::get(QStringLiteral("deviceLog")).save(record.toString()));
}

}  // namespace veyrun
