#include "utils/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace veyrun {

QString numberText(double value) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value))
    return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  if (value == 0) return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
  // The library's shortest digits in exponent form; the layout is ours, because its own
  // choice between the two forms is not the one fields and files need.
  std::array<char, 64> buffer{};
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                     std::chars_format::scientific);
  const std::string scientific(buffer.data(), written.ptr);
  const auto mark = scientific.find('e');
  std::string digits = scientific.substr(0, mark);
  if (digits.size() > 1) digits.erase(1, 1);  // the point after the first digit
  const int exponent = std::stoi(scientific.substr(mark + 1));
  const int count = int(digits.size());
  const int point = exponent + 1;  // digits before the decimal point
  std::string text;
  if (point > 21 || point < -5) {
    text = digits.substr(0, 1);
    if (count > 1) text += '.' + digits.substr(1);
    text += 'e';
    text += exponent < 0 ? '-' : '+';
    text += std::to_string(std::abs(exponent));
  } else if (point <= 0) {
    text = "0." + std::string(size_t(-point), '0') + digits;
  } else if (point >= count) {
    text = digits + std::string(size_t(point - count), '0') + ".0";
  } else {
    text = digits.substr(0, size_t(point)) + '.' + digits.substr(size_t(point));
  }
  if (value < 0) text.insert(text.begin(), '-');
  return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

}  // namespace veyrun
