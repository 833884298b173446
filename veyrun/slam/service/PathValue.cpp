/*
 * Checks or formats single values before SlamApi and PellarApi write them into a request path; a
 * failure's detail becomes the message of the refused result.
 */
#include "slam/service/PathValue.h"

#include <cmath>

#include <QLocale>
#include <QRegularExpression>

namespace veyrun {

Result<QString, PathValueError> PathValue::timezone(const QString& zone) {
  static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_+/-]{1,64}$"));
  if (!pattern.match(zone).hasMatch()) {
    return failure(PathValueError::invalid, QStringLiteral("invalid time zone name"));
  }
  return zone;
}

// Letter case is kept, so "de" comes back as "de".
Result<QString, PathValueError> PathValue::countryCode(const QString& code) {
  static const QRegularExpression pattern(QStringLiteral("^[A-Za-z]{2}$"));
  if (!pattern.match(code).hasMatch()) {
    return failure(PathValueError::invalid, QStringLiteral("invalid country code"));
  }
  return code;
}

// Zero and negative values pass. Whole values lose their fraction: 2.0 gives "2", while 0.5 gives
// "0.5".
Result<QString, PathValueError> PathValue::number(double value) {
  if (!std::isfinite(value)) {
    return failure(PathValueError::invalid, QStringLiteral("number is not finite"));
  }
  return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace veyrun
