/*
 * Turns three memory figures into percentages and dashboard text. Used memory is not stored but
 * derived as total less free, and the text methods build on the two rates.
 */
#include "ui/slam/LimitMemoryInfo.h"

#include <cmath>

namespace veyrun {
namespace {

// A share as the dashboard writes it: shortest form, at least one decimal ("75.0", "12.35").
QString shareText(double percent) {
  // 75 starts as "75.00", loses one zero and stops at "75.0"; 12.3 ends as "12.3".
  QString text = QString::number(percent, 'f', 2);
  while (text.endsWith(QLatin1Char('0')) && !text.endsWith(QLatin1String(".0"))) text.chop(1);
  return text;
}

QString megabytes(double value) {
  return QString::number(value, 'f', 2) + QStringLiteral("MB");
}

}  // namespace

LimitMemoryInfo LimitMemoryInfo::copyWith(std::optional<double> nextUsedByApp,
                                          std::optional<double> nextFree,
                                          std::optional<double> nextTotal) const {
  return {.usedByApp = nextUsedByApp.value_or(usedByApp),
          .free = nextFree.value_or(free),
          .total = nextTotal.value_or(total)};
}

double LimitMemoryInfo::useRate() const {
  if (total <= 0) return 0.0;
  // Used memory is rounded to whole megabytes first, matching usedText: 8000 total and 2000.4 free
  // give 6000, then 7500, then 75.
  return std::round(std::round(total - free) * 10000 / total) / 100;
}

double LimitMemoryInfo::appRate() const {
  if (total <= 0) return 0.0;
  return std::round(usedByApp * 10000 / total) / 100;
}

QString LimitMemoryInfo::appText() const {
  return megabytes(usedByApp) + QStringLiteral(", ") + shareText(appRate()) + QStringLiteral("%");
}

QString LimitMemoryInfo::usedText() const {
  return megabytes(std::round(total - free)) + QStringLiteral(", ") + shareText(useRate()) +
         QStringLiteral("%");
}

QString LimitMemoryInfo::totalText() const {
  return megabytes(total);
}

}  // namespace veyrun
