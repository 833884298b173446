/*
 * Checks point names for emptiness and counts them up as text, without converting the digits to an
 * integer that could overflow.
 */
#include "kavo/ui/measure/PointName.h"

namespace kavo {

std::optional<PointNameValidationError> validatePointName(const QString& value) {
  if (value.isEmpty()) return PointNameValidationError::empty;
  return std::nullopt;
}

QString nextPointName(const QString& name) {
  const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
  qsizetype runStart = name.size();
  while (runStart > 0 && isDigit(name[runStart - 1])) --runStart;
  // An empty name also ends here and gives "01".
  if (runStart == name.size()) return name + QStringLiteral("01");
  QString next = name;
  // Carries from the right: "A199" becomes "A190", "A100", then "A200" and returns.
  for (qsizetype i = next.size() - 1; i >= runStart; --i) {
    if (next[i] != QLatin1Char('9')) {
      next[i] = QChar(next[i].unicode() + 1);
      return next;
    }
    next[i] = QLatin1Char('0');
  }
  // Every digit carried: the run grows by one.
  next.insert(runStart, QLatin1Char('1'));
  return next;
}

}  // namespace kavo
