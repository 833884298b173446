/*
 * Steps a number that is held as text: each tap parses the text, moves it within the limits and
 * writes it back. A disabled stepper emits its tip instead, and one already at a limit reports
 * that and keeps its text.
 */
#include "widgets/NumberStepController.h"

#include <algorithm>
#include <cmath>

#include <QLocale>

namespace veyrun {

NumberStepController::NumberStepController(QString value, bool enabled, QString disabledTip,
                                           QObject* parent)
    : QObject(parent),
      shown(std::move(value)),
      isEnabled(enabled),
      disabledTip(std::move(disabledTip)) {}

void NumberStepController::setEnabled(bool enabled) {
  if (enabled == isEnabled) return;
  isEnabled = enabled;
  Q_EMIT enabledChanged();
}

QString NumberStepController::format(double value) {
  return QString::number(value, 'f', 1);
}

// Parses with the C locale, matching the decimal point that format() writes whatever the user's
// language.
double NumberStepController::current() const {
  bool ok = false;
  const double value = QLocale::c().toDouble(shown.trimmed(), &ok);
  // A start text that is not a number counts as the minimum.
  return ok && std::isfinite(value) ? value : minimum;
}

void NumberStepController::minus() {
  stepBy(-step);
}

void NumberStepController::plus() {
  stepBy(step);
}

void NumberStepController::stepBy(double delta) {
  if (!isEnabled) {
    Q_EMIT tip(disabledTip);
    return;
  }
  const double value = current();
  if (delta < 0 && value <= minimum) {
    Q_EMIT reachedMin();
    return;
  }
  if (delta > 0 && value >= maximum) {
    Q_EMIT reachedMax();
    return;
  }
  // A step that would overshoot lands on the limit. The signal below carries this value unrounded,
  // while the text has one decimal.
  const double next = std::clamp(value + delta, minimum, maximum);
  shown = format(next);
  Q_EMIT textChanged();
  Q_EMIT changed(next);
}

}  // namespace veyrun
