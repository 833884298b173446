/*
 * Parses time texts into calendar fields plus an optional zone offset, and uses them in two ways.
 * The text conversions shift the written fields as if they were UTC and ignore the offset, while
 * the comparison turns them into instants and applies it. Both go through parse(), so they accept
 * the same inputs.
 */
#include "utils/TimeUtils.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

namespace veyrun {
namespace {

constexpr qint64 eightHours = 8 * 3600;

struct ParsedTime {
  QDate date;
  QTime time;
  std::optional<int> offsetSeconds;  // set when the text carries a zone
};

int field(const QRegularExpressionMatch& match, int group) {
  return match.capturedView(group).toInt();  // the pattern admits ASCII digits only
}

std::optional<ParsedTime> parse(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral(
      R"(^([0-9]{4})-([0-9]{2})-([0-9]{2}))"                              // date: 1-3
      R"((?:[T ]([0-9]{2}):([0-9]{2})(?::([0-9]{2})(?:[.,]([0-9]+))?)?)"  // time: 4-7
      R"((Z|z|([+-])([0-9]{2})(?::?([0-9]{2}))?)?)?$)"));                 // zone: 8-11
  const QRegularExpressionMatch match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;

  ParsedTime parsed;
  parsed.date = QDate(field(match, 1), field(match, 2), field(match, 3));
  parsed.time = QTime(0, 0);
  if (match.hasCaptured(4)) {
    const int seconds = match.hasCaptured(6) ? field(match, 6) : 0;
    // Milliseconds only matter to comparisons; finer digits are cut off.
    const int millis =
        match.hasCaptured(7) ? match.captured(7).leftJustified(3, u'0', true).toInt() : 0;
    parsed.time = QTime(field(match, 4), field(match, 5), seconds, millis);
  }
  // The pattern only counts digits, so month 13, 30 February or hour 24 get this far and are
  // rejected here.
  if (!parsed.date.isValid() || !parsed.time.isValid()) return std::nullopt;

  // Group 9 is the sign, present only in a numeric zone; "Z" fills group 8 alone. "-05:30" gives
  // -(5 * 3600 + 30 * 60) = -19800.
  if (match.hasCaptured(9)) {
    const int hours = field(match, 10);
    const int minutes = match.hasCaptured(11) ? field(match, 11) : 0;
    if (hours > 23 || minutes > 59) return std::nullopt;
    const int sign = match.capturedView(9) == QLatin1String("-") ? -1 : 1;
    parsed.offsetSeconds = sign * (hours * 3600 + minutes * 60);
  } else if (match.hasCaptured(8)) {
    parsed.offsetSeconds = 0;  // "Z"
  }
  return parsed;
}

QString format(const QDateTime& wallClock) {
  return wallClock.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The written fields as a zone-free value, so that shifting never meets a DST change.
QDateTime wallClockOf(const ParsedTime& parsed) {
  return QDateTime(parsed.date, parsed.time, QTimeZone::utc());
}

// An offset is subtracted to reach UTC: 12:00 at +08:00 becomes 04:00 UTC.
QDateTime instantOf(const ParsedTime& parsed) {
  if (!parsed.offsetSeconds) return QDateTime(parsed.date, parsed.time);  // local time
  return wallClockOf(parsed).addSecs(-*parsed.offsetSeconds);
}

// The date moves along with the time: "2024-03-01 05:00" less eight hours gives "2024-02-29
// 21:00:00".
QString shifted(const QString& text, qint64 seconds) {
  const auto parsed = parse(text);
  return parsed ? format(wallClockOf(*parsed).addSecs(seconds)) : QString();
}

}  // namespace

std::optional<QString> TimeUtils::getTimeFromString(const QString& text) {
  const auto parsed = parse(text);
  if (!parsed) return std::nullopt;
  return format(wallClockOf(*parsed));
}

QString TimeUtils::convertUtc8StrToUtcStr(const QString& text) {
  return shifted(text, -eightHours);
}

QString TimeUtils::convertUtcStrToUtc8Str(const QString& text) {
  return shifted(text, eightHours);
}

bool TimeUtils::compareTime(const QString& a, const QString& b) {
  const auto first = instantOf(a);
  if (!first) return false;
  const auto second = instantOf(b);
  return !second || *first >= *second;
}

std::optional<QDateTime> TimeUtils::instantOf(const QString& text) {
  const auto parsed = parse(text);
  if (!parsed) return std::nullopt;
  // Qualified because the member of the same name hides the namespace's overload for ParsedTime.
  return veyrun::instantOf(*parsed);
}

}  // namespace veyrun
