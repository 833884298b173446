#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

namespace veyrun {

// Time texts between UTC+8 (the scanners' and the cloud's clock) and UTC.
// Accepted input: an ISO 8601 date "yyyy-MM-dd", optionally followed by "T" or a blank and
// "HH:mm" or "HH:mm:ss", an optional fraction of a second ("." or ","), and an optional zone
// ("Z", "+hh", "+hh:mm", "+hhmm", or the same with "-"). Anything else does not parse.
// Output: "yyyy-MM-dd HH:mm:ss". A zone is checked but never applied: the 8-hour shift is made
// on the fields as written.
class TimeUtils {
 public:
  // The time as written, reformatted; nullopt when the text does not parse.
  [[nodiscard]] static std::optional<QString> getTimeFromString(const QString& text);
  // The time minus 8 hours; "" when the text does not parse.
  [[nodiscard]] static QString convertUtc8StrToUtcStr(const QString& text);
  // The time plus 8 hours; "" when the text does not parse.
  [[nodiscard]] static QString convertUtcStrToUtc8Str(const QString& text);
  // False when `a` does not parse, or when `b` parses and `a` is earlier than `b`; true
  // otherwise. Times with a zone compare as instants, times without one as local time.
  [[nodiscard]] static bool compareTime(const QString& a, const QString& b);
  // The instant compareTime compares a text by; none when it does not parse. Sorting many
  // texts reads each once through this.
  [[nodiscard]] static std::optional<QDateTime> instantOf(const QString& text);
};

}  // namespace veyrun
