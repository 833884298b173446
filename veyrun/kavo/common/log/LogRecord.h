#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace kavo {

// One line of a module log file: local time with the whole hours of the zone
// offset, tag and message.
class LogRecord {
 public:
  LogRecord(QString msg, QString tag, QDateTime time);

  // "yyyy.MM.dd HH:mm:ss.SSS" and the zone hours, a blank, the tag, a blank and
  // the message; line breaks inside the message stay as they are.
  [[nodiscard]] QString toString() const;
  // {"tag", "msg", "time"}; "time" as "yyyy-MM-dd HH:mm:ss.SSS".
  [[nodiscard]] QJsonObject toJson() const;

  // The zone part of a line: "+" or "-" and the whole hours of the offset, two
  // digits; the minutes are dropped, so -00:30 reads "+00".
  [[nodiscard]] static QString zoneOffsetText(int offsetSeconds);

  [[nodiscard]] const QString& msg() const { return message; }
  [[nodiscard]] const QString& tag() const { return source; }
  [[nodiscard]] const QDateTime& time() const { return madeAt; }

 private:
  QString message;
  QString source;
  QDateTime madeAt;
};

}  // namespace kavo
