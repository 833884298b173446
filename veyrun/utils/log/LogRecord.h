#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace veyrun {

// The one record format of the app log, the device log and the error file.
// Build it as LogRecord{tag, type, msg, time}.
struct LogRecord {
  QString tag;
  QString type;
  QString msg;
  QDateTime time;

  // "yyyy-MM-dd HH:mm:ss.SSS", tag, type and msg, joined by blanks; nothing in
  // msg is escaped.
  [[nodiscard]] QString toString() const;
  // {"tag", "type", "msg", "time"}; "time" as "yyyy-MM-dd HH:mm:ss.SSSSSS".
  [[nodiscard]] QJsonObject toJson() const;

  // The local time of toString(), "yyyy-MM-dd HH:mm:ss.SSS", for a time in ms
  // since the epoch, appended to `utf8`. The text of the second is kept per
  // thread, as the local time costs more than a whole line to work out.
  static void appendTimeText(qint64 msecsSinceEpoch, QByteArray& utf8);
};

}  // namespace veyrun
