#include "utils/FormatterUtil.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace veyrun {
namespace {

// floor(log_1024(bytes)), capped at maxPower. The ratio of logarithms is inexact, so a value
// at or next to a power could land on the wrong side; the powers themselves settle it.
int powerOf1024(double bytes, int maxPower) {
  // Clamped as a double: casting infinity to int is undefined.
  const double estimate = std::floor(std::log(bytes) / std::log(1024.0));
  int n = static_cast<int>(std::clamp(estimate, 0.0, static_cast<double>(maxPower)));
  while (n < maxPower && bytes >= std::pow(1024.0, n + 1)) ++n;
  while (n > 0 && bytes < std::pow(1024.0, n)) --n;
  return n;
}

}  // namespace

QString FormatterUtil::formatBytes(double bytes, int decimals) {
  static constexpr std::array<const char*, 9> units{"B",  "KB", "MB", "GB", "TB",
                                                    "PB", "EB", "ZB", "YB"};
  if (!(bytes >= 1)) return QStringLiteral("0 B");  // also NaN
  const int n = powerOf1024(bytes, static_cast<int>(units.size()) - 1);
  return QString::number(bytes / std::pow(1024.0, n), 'f', std::max(0, decimals)) +
         QLatin1Char(' ') + QLatin1String(units[static_cast<std::size_t>(n)]);
}

DataSize FormatterUtil::getSize(double bytes) {
  if (!(bytes >= 1)) return DataSize::zero;
  const int n = powerOf1024(bytes, static_cast<int>(DataSizeUnit::EiB));
  return {bytes / std::pow(1024.0, n), static_cast<DataSizeUnit>(n)};
}

}  // namespace veyrun
