/*
 * Formats single values for the toString texts of the records. Each overload for an optional gives
 * "null" when it is empty and otherwise formats the value it holds, so callers need no check of
 * their own.
 */
#include "slam/models/RecordText.h"

#include <cmath>

#include <QLocale>

namespace veyrun::recordText {

QString real(double value) {
  QString shown = QString::number(value, 'g', QLocale::FloatingPointShortest);
  // Only a finite value whose text has neither point nor exponent gets the suffix: 12 becomes
  // "12.0", while "37.3", "1e+30" and "inf" stay as they are.
  if (std::isfinite(value) && !shown.contains(QLatin1Char('.')) &&
      !shown.contains(QLatin1Char('e'))) {
    shown += QStringLiteral(".0");
  }
  return shown;
}

QString real(const std::optional<double>& value) {
  return value ? real(*value) : QStringLiteral("null");
}

QString number(double value) {
  return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString number(const std::optional<double>& value) {
  return value ? number(*value) : QStringLiteral("null");
}

QString integer(const std::optional<qint64>& value) {
  return value ? QString::number(*value) : QStringLiteral("null");
}

QString boolean(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString boolean(const std::optional<bool>& value) {
  return value ? boolean(*value) : QStringLiteral("null");
}

QString text(const std::optional<QString>& value) {
  return value ? *value : QStringLiteral("null");
}

}  // namespace veyrun::recordText
