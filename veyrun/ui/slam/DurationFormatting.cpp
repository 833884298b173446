/*
 * Splits whole seconds into zero-padded clock text.
 */
#include "ui/slam/DurationFormatting.h"

namespace veyrun {
namespace {

QString workTimeTwoDigits(long long value) {
  return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString DurationFormatting::toFormattedWorkTime(std::chrono::seconds duration) {
  const long long total = duration.count();
  if (total < 1) return QStringLiteral("--:--");
  const long long hours = total / 3600;
  // For 3725 s, 62 whole minutes leave 2 after the hour and 5 seconds remain, giving "01:02:05";
  // 65 s gives "01:05".
  const long long minutes = (total / 60) % 60;
  const long long seconds = total % 60;
  const QString tail = workTimeTwoDigits(minutes) + QLatin1Char(':') + workTimeTwoDigits(seconds);
  return hours > 0 ? workTimeTwoDigits(hours) + QLatin1Char(':') + tail : tail;
}

}  // namespace veyrun
