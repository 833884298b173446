/*
 * Rounds by editing the digits of the number's decimal text and parsing the result back.
 */
#include "slam/models/DecimalRounding.h"

#include <charconv>
#include <cmath>
#include <string>

namespace veyrun {

double roundHalfAwayFromZero(double value, int places) {
  // NaN, infinities and negative places come back unchanged.
  if (!std::isfinite(value) || places < 0) return value;
  char buffer[400];
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
  if (written.ec != std::errc()) return value;
  const std::string shortest(buffer, written.ptr);
  const std::size_t point = shortest.find('.');
  // With nothing to drop, the value returns as it is; past here the first dropped digit exists.
  if (point == std::string::npos || shortest.size() - point - 1 <= std::size_t(places)) {
    return value;
  }
  // The kept digits without the point, then one added in the last place when the first
  // dropped digit is 5 or more.
  std::string digits = shortest.substr(0, point) + shortest.substr(point + 1, places);
  if (shortest[point + 1 + places] >= '5') {
    int i = int(digits.size()) - 1;
    // Carries through nines: 9.995 to 2 places goes from "999" to "000", then "1000", read as
    // 10.00.
    for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
    if (i < 0) {
      digits.insert(digits.begin(), '1');
    } else {
      ++digits[i];
    }
  }
  const std::string rounded =
      digits.substr(0, digits.size() - places) + '.' + digits.substr(digits.size() - places);
  double magnitude = 0;
  std::from_chars(rounded.data(), rounded.data() + rounded.size(), magnitude);
  // The sign was removed before the digit work; -0.001 to 2 places gives -0.0.
  return std::signbit(value) ? -magnitude : magnitude;
}

}  // namespace veyrun
