/*
 * Converts a value and its unit to whole bytes or to display text. The unit's position in the enum
 * drives both, as the shift in factorOf() and as the index into the suffixes, so the two orders
 * must match.
 */
#include "utils/DataSize.h"

#include <array>
#include <cmath>
#include <limits>

namespace veyrun {

const DataSize DataSize::zero{0.0, DataSizeUnit::Byte};

qint64 DataSize::factorOf(DataSizeUnit unit) {
  // Each unit adds 10 bits: MiB is position 2, giving 1 << 20 = 1048576. EiB gives 1 << 60, which
  // still fits a qint64.
  return qint64{1} << (10 * static_cast<int>(unit));
}

qint64 DataSize::sizeInByte() const {
  const double bytes = std::trunc(value * static_cast<double>(factorOf(unit)));
  // Converting an out-of-range double is undefined; 2^63 is exactly representable.
  constexpr double limit = 9223372036854775808.0;
  if (std::isnan(bytes)) return 0;
  if (bytes >= limit) return std::numeric_limits<qint64>::max();
  if (bytes < -limit) return std::numeric_limits<qint64>::min();
  return static_cast<qint64>(bytes);
}

QString DataSize::sizeStr() const {
  return QString::number(value, 'f', 1);
}

QString DataSize::toString() const {
  static constexpr std::array<const char*, 7> suffixes{"B", "KB", "MB", "GB", "TB", "PB", "EB"};
  return sizeStr() + QLatin1String(suffixes[static_cast<std::size_t>(unit)]);
}

}  // namespace veyrun
