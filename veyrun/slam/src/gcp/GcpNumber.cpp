/*
 * Writes a double as text in two steps: to_chars supplies the shortest digits and a decimal
 * exponent, then the point is placed by hand according to the size of the value. The sign is set
 * aside first, so the digit code sees only positive finite magnitudes.
 */
#include "slam/src/gcp/GcpNumber.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace veyrun {
namespace {

// The shortest round-trip digits and the decimal exponent of the first digit, so that the
// value is 0.d1d2... * 10^(exponent + 1).
struct ShortestDigits {
  std::string digits;
  int exponent = 0;
};

// For 1500 to_chars writes "1.5e+03", which becomes digits "15" and exponent 3.
ShortestDigits shortestDigits(double magnitude) {
  std::array<char, 64> buffer{};
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                     std::chars_format::scientific);
  const std::string_view text(buffer.data(), static_cast<std::size_t>(written.ptr - buffer.data()));
  const std::size_t e = text.find('e');
  ShortestDigits out;
  for (const char c : text.substr(0, e)) {
    if (c != '.') out.digits.push_back(c);
  }
  const std::string_view exponent = text.substr(e + 1);
  const std::string_view unsignedPart =
      exponent.front() == '+' ? exponent.substr(1) : exponent;  // from_chars takes no '+'
  std::from_chars(unsignedPart.data(), unsignedPart.data() + unsignedPart.size(), out.exponent);
  return out;
}

}  // namespace

QString gcpNumberText(double value) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value))
    return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  // signbit rather than a comparison with 0, so negative zero gives "-0.0".
  std::string text = std::signbit(value) ? "-" : "";
  const double magnitude = std::fabs(value);
  if (magnitude == 0) return QString::fromStdString(text + "0.0");
  const ShortestDigits shortest = shortestDigits(magnitude);
  const std::string& digits = shortest.digits;
  const int exponent = shortest.exponent;
  if (magnitude >= 1e-6 && magnitude < 1e21) {
    if (exponent < 0) {
      // 0.001 has digits "1" and exponent -3, so two zeros go between the point and the digit.
      text += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else if (static_cast<std::size_t>(exponent) + 1 >= digits.size()) {
      // The digits end before the decimal point: "15" with exponent 3 needs 4 places, so two zeros
      // are added, giving "1500.0".
      text +=
          digits + std::string(static_cast<std::size_t>(exponent) + 1 - digits.size(), '0') + ".0";
    } else {
      // The point falls inside the digits: "12345" with exponent 2 splits after three, giving
      // "123.45".
      const auto point = static_cast<std::size_t>(exponent) + 1;
      text += digits.substr(0, point) + "." + digits.substr(point);
    }
  } else {
    text += digits.substr(0, 1);
    if (digits.size() > 1) text += "." + digits.substr(1);
    text += (exponent < 0 ? "e-" : "e+") + std::to_string(std::abs(exponent));
  }
  return QString::fromStdString(text);
}

}  // namespace veyrun
