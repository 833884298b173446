/*
 * Turns the scanner's numbers into display text and checks a motor speed typed by an operator. The
 * decimal work rests on shortestFixed: realText shows its digits and floorTo cuts them as
 * characters, so the result follows the digits a reader sees and not the binary value. Work times
 * are split by partsOf and joined again by two functions that differ in how they treat a zero
 * minute part. Missing values arrive as empty optionals, and the placeholder for them depends on
 * the function. motorSpeedError builds on parseSpeed, so an entry is judged as a number before its
 * range is looked at.
 */
#include "slam/status_dialog/StatusFormat.h"

#include <charconv>
#include <cmath>
#include <string>

#include <QRegularExpression>

#include "app/Messages.h"

namespace veyrun::work::StatusFormat {
namespace {

QString text(const char* key, const char* english) {
  return Messages::text(QString::fromLatin1(key), QString::fromUtf8(english));
}

// The shortest fixed-point text that reads back as `magnitude` (not negative).
std::string shortestFixed(double magnitude) {
  // In fixed notation the largest double takes 309 digits and the smallest about 326 characters,
  // so 400 leaves room for a finite value of either extreme.
  char buffer[400];
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed);
  if (written.ec != std::errc()) return {};
  return {buffer, written.ptr};
}

QString plural(const char* key, qint64 count, const char* one, const char* other) {
  // Only the plural form holds a %1, so the singular text is used without arg; the count still
  // goes to the catalogue as an argument.
  const QString english = count == 1 ? QString::fromUtf8(one) : QString::fromUtf8(other).arg(count);
  return Messages::text(QString::fromLatin1(key), english, {count});
}

struct Parts {
  qint64 days = 0;
  qint64 hours = 0;
  qint64 minutes = 0;
};

// Whole seconds: the scanner may send fractions, which count as the second they started.
Parts partsOf(double seconds) {
  // NaN and the infinities have no integer value to convert to, so they are sorted out before the
  // cast and count as 0, as negative times do.
  const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(std::floor(seconds)) : 0;
  // Each remainder is taken before its division: 93784 s is 1 day, 93784 % 86400 = 7384 gives 2
  // hours, and 93784 % 3600 = 184 gives 3 minutes.
  return {whole / 86400, whole % 86400 / 3600, whole % 3600 / 60};
}

QString dayAndHourParts(const Parts& parts) {
  QString out;
  if (parts.days >= 1) out += plural("timeDay", parts.days, "1 day", "%1 days");
  if (parts.hours >= 1) out += plural("timeHour", parts.hours, "1 hour", "%1 hours");
  return out;
}

QString minutePart(qint64 minutes) {
  return plural("timeMinute", minutes, "1 minute", "%1 minutes");
}

}  // namespace

QString firmwareVersion(qint64 version) {
  const auto part = [](qint64 v) {
    // A C++ remainder takes the sign of its dividend, so a negative one is shifted back into 0 to
    // 99: -1 becomes 99.
    const qint64 r = v % 100;
    return r < 0 ? r + 100 : r;
  };
  const qint64 major = part(version / 10000);
  const qint64 minor = part(version / 100);
  const qint64 patch = part(version);
  return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch, 2, 10, QLatin1Char('0'));
}

std::optional<qint64> powerTypeCode(std::optional<double> code) {
  // The limit of 1e15 lies below 2^53, where doubles still hold whole numbers exactly, and it
  // keeps the cast within qint64.
  if (!code || !std::isfinite(*code) || *code != std::trunc(*code) || std::fabs(*code) > 1e15) {
    return std::nullopt;
  }
  return static_cast<qint64>(*code);
}

QString realText(double value) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value))
    return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  // The sign is put on at the end, apart from the digits, so that negative zero comes out as
  // "0.0"; 5 gives "5" and then "5.0".
  std::string digits = shortestFixed(std::fabs(value));
  if (digits.find('.') == std::string::npos) digits += ".0";
  const QString out = QString::fromStdString(digits);
  return std::signbit(value) && value != 0 ? QLatin1Char('-') + out : out;
}

QString sentText(double value) {
  // From 1e15 on, even a whole value goes to realText and so gains ".0".
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
    return QString::number(qint64(value));
  }
  return realText(value);
}

QString valueText(std::optional<double> value, const QString& unit) {
  return value ? realText(*value) + unit : QString();
}

QString valueText(std::optional<qint64> value, const QString& unit) {
  return value ? QString::number(*value) + unit : QString();
}

QString valueText(const std::optional<QString>& value, const QString& unit) {
  return value ? *value + unit : QString();
}

double floorTo(double value, int places) {
  if (!std::isfinite(value) || places < 0) return value;
  const std::string shortest = shortestFixed(std::fabs(value));
  const std::size_t point = shortest.find('.');
  // With no more decimals than asked for there is nothing to cut, and the value goes back
  // untouched instead of through text.
  if (point == std::string::npos || shortest.size() - point - 1 <= std::size_t(places)) {
    return value;
  }
  // The kept digits stand without their point so that a carry can run across it: 12.37 at one
  // place becomes "123".
  std::string digits = shortest.substr(0, point) + shortest.substr(point + 1, places);
  const bool droppedAny = shortest.find_first_not_of('0', point + 1 + places) != std::string::npos;
  // Below zero, rounding down makes the magnitude larger by one in the last kept place.
  if (std::signbit(value) && droppedAny) {
    // The carry turns trailing nines to zeros and raises the digit before them: -1.97 at one place
    // goes from "19" to "20", which is -2.0.
    int i = int(digits.size()) - 1;
    for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
    // With nothing but nines the number grows by a digit: -9.97 goes from "99" over "00" to "100",
    // which is -10.0.
    if (i < 0) {
      digits.insert(digits.begin(), '1');
    } else {
      ++digits[i];
    }
  }
  // The point is placed by counting from the right, because a carry may have lengthened the front.
  const std::string kept = places == 0 ? digits
                                       : digits.substr(0, digits.size() - places) + '.' +
                                             digits.substr(digits.size() - places);
  double magnitude = 0;
  std::from_chars(kept.data(), kept.data() + kept.size(), magnitude);
  return std::signbit(value) ? -magnitude : magnitude;
}

QString pellarTempText(std::optional<double> celsius, bool sentinelIsNone) {
  // When sentinelIsNone is false, 127 is an ordinary reading and shows as "127℃".
  if (!celsius || (sentinelIsNone && *celsius == 127)) return QStringLiteral(" -- ");
  return sentText(*celsius) + QStringLiteral("℃");
}

QString tempTextWithError(std::optional<double> celsius) {
  if (!celsius) return QStringLiteral("--");
  if (*celsius == 127) return QStringLiteral("异常");
  return sentText(*celsius) + QStringLiteral("℃");
}

QString workTimeFirstGen(std::optional<double> seconds) {
  if (!seconds) return {};
  const Parts parts = partsOf(*seconds);
  QString out = dayAndHourParts(parts);
  if (parts.minutes >= 1) out += minutePart(parts.minutes);
  return out;
}

QString workTimeSecondGen(std::optional<double> seconds) {
  if (!seconds) return {};
  const Parts parts = partsOf(*seconds);
  return dayAndHourParts(parts) + minutePart(parts.minutes);
}

std::optional<double> parseSpeed(const QString& entry) {
  // The pattern lets through "1.", ".5", an exponent and surrounding spaces, but no words such as
  // "nan". It is static, so it is built once.
  static const QRegularExpression number(
      QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
  if (!number.match(entry).hasMatch()) return std::nullopt;
  bool ok = false;
  const double value = entry.trimmed().toDouble(&ok);
  // An entry such as "1e999" fits the pattern but exceeds the range of a double, so it is refused
  // here.
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<QString> motorSpeedError(const QString& entry, SpeedRange range) {
  const auto speed = parseSpeed(entry);
  if (!speed) return text("inputFormMotorSpeedFormat", "The motor speed should be numbers");
  if (range == SpeedRange::development) {
    // Both bounds are themselves valid: the text "0.1" parses to the same double as the literal.
    // The message is the bare range and needs no catalogue entry.
    if (*speed < 0.1 || *speed > 2.0) return QStringLiteral("0.1-2.0");
    return std::nullopt;
  }
  if (*speed < 0.5 || *speed > 1) {
    return text("inputFormMotorSpeedRange", "The motor speed should be 0.5 ~ 1");
  }
  return std::nullopt;
}

}  // namespace veyrun::work::StatusFormat
