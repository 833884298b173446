/*
 * Converts decimal degrees to degrees:minutes:seconds text and back, with exact fractions in
 * between. Both directions read decimal text into a fraction, so splitting into sixtieths adds no
 * binary rounding and the seconds come out with all their digits. A double appears again only in
 * the last step of the way back. Signs are taken off first and put back at the end, which keeps
 * the splitting and padding to non-negative values.
 */
#include "kavo/common/utils/Geographical.h"

#include <algorithm>
#include <string>

#include <boost/multiprecision/cpp_int.hpp>

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringList>

#include "utils/NumberText.h"

namespace kavo {
namespace {

Q_LOGGING_CATEGORY(dmsLog, "kavo.coord.dms")

using boost::multiprecision::cpp_int;
using boost::multiprecision::cpp_rational;

cpp_int tenTo(unsigned exponent) {
  return boost::multiprecision::pow(cpp_int(10), exponent);
}

// An exact decimal text ("-12.5", "1e-7", "3.25E+2") as a fraction; none when it is not one.
std::optional<cpp_rational> exactDecimal(const QString& text) {
  // Lets "5." and ".5" through, but also "." and a bare exponent; the check for empty digit groups
  // below turns those away.
  static const QRegularExpression pattern(
      QStringLiteral("^([+-]?)([0-9]*)(?:\\.([0-9]*))?(?:[eE]([+-]?[0-9]+))?$"));
  const auto match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const QString whole = match.captured(2);
  const QString fraction = match.captured(3);
  if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
  bool ok = true;
  const int exponent = match.captured(4).isEmpty() ? 0 : match.captured(4).toInt(&ok);
  // Beyond this no double has digits left; it keeps the arithmetic bounded.
  if (!ok || exponent > 400 || exponent < -400) return std::nullopt;
  std::string digits = (whole + fraction).toStdString();
  // cpp_int reads a leading zero as octal.
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  cpp_rational value{cpp_int(digits.empty() ? std::string("0") : digits)};
  // The point is dropped from the digits and made up for here: "3.25E+2" gives 325 with scale 2 -
  // 2 = 0, and "-12.5" gives 125 with scale -1, thus 125/10 before the sign.
  const int scale = exponent - int(fraction.size());
  if (scale >= 0) {
    value *= tenTo(unsigned(scale));
  } else {
    value /= tenTo(unsigned(-scale));
  }
  return match.captured(1) == QStringLiteral("-") ? -value : value;
}

QString decimalText(const cpp_int& value) {
  return QString::fromStdString(value.str());
}

// A non-negative fraction whose denominator divides a power of ten, as decimal text without
// trailing zeros.
QString exactDecimalText(const cpp_rational& value) {
  // Integer division cuts off the fraction, which is right as a floor only because the value is
  // not negative.
  const cpp_int whole =
      boost::multiprecision::numerator(value) / boost::multiprecision::denominator(value);
  cpp_rational rest = value - whole;
  QString text = decimalText(whole);
  if (rest == 0) return text;
  text += '.';
  // Bounded: the denominator divides 10^k for the k digits of the input text.
  for (int i = 0; i < 2000 && rest != 0; ++i) {
    // Long division, one digit a turn: a rest of 1/4 becomes 10/4, giving digit 2 and rest 1/2,
    // then digit 5 and rest 0, so the text ends in ".25".
    rest *= 10;
    const cpp_int digit =
        boost::multiprecision::numerator(rest) / boost::multiprecision::denominator(rest);
    text += decimalText(digit);
    rest -= digit;
  }
  return text;
}

tl::unexpected<veyrun::Error<DmsCode>> notValid(const QString& part) {
  return veyrun::failure(DmsCode::numberFormat, part + QStringLiteral(" is not a valid format"));
}

}  // namespace

veyrun::Result<QString, DmsCode> ddToDms(double degrees) {
  qCDebug(dmsLog).noquote() << "ddToDms:" << veyrun::numberText(degrees);
  if (!std::isfinite(degrees)) return notValid(veyrun::numberText(degrees));
  // Working on the magnitude keeps the sign even when the whole degrees are 0: -0.5 becomes
  // "-000:30:00".
  if (degrees < 0) {
    auto magnitude = ddToDms(-degrees);
    if (!magnitude) return magnitude;
    return QStringLiteral("-") + *magnitude;
  }
  // Starts from the number's decimal text, not its binary value. With the text "0.1" the fraction
  // is exactly 1/10, which makes 6 minutes and no stray seconds.
  const auto exact = exactDecimal(veyrun::numberText(degrees));
  if (!exact) return notValid(veyrun::numberText(degrees));
  const cpp_int whole =
      boost::multiprecision::numerator(*exact) / boost::multiprecision::denominator(*exact);
  const cpp_rational fraction = *exact - whole;
  cpp_int minutes = 0;
  cpp_rational seconds = 0;
  if (fraction != 0) {
    // For 12.5125 the fraction 0.5125 is 30.75 minutes; 30 is taken off and the remaining 0.75
    // makes 45 seconds, so the result is "012:30:45".
    const cpp_rational inMinutes = fraction * 60;
    minutes =
        boost::multiprecision::numerator(inMinutes) / boost::multiprecision::denominator(inMinutes);
    seconds = (inMinutes - minutes) * 60;
  }
  QString secondsText = exactDecimalText(seconds);
  // Pads by value, as the text may carry decimals: 5.25 becomes "05.25", where padding to a length
  // of two would add nothing.
  if (seconds < 10) secondsText.prepend('0');
  return decimalText(whole).rightJustified(3, '0') + ':' +
         decimalText(minutes).rightJustified(2, '0') + ':' + secondsText;
}

veyrun::Result<double, DmsCode> dmsInputTextToDd(const QString& text) {
  // The sign covers the whole angle, so "-1:30" is -1.5 and not -1 plus half a degree.
  if (text.startsWith('-')) {
    auto magnitude = dmsInputTextToDd(text.mid(1));
    if (!magnitude) return magnitude;
    return -*magnitude;
  }
  const QStringList parts = text.split(':');
  // Parts left out count as 0, so "12:30" is 12.5; a part that is present but empty, as in "12:",
  // fails the parse below.
  const QString texts[] = {parts.value(0), parts.size() > 1 ? parts[1] : QStringLiteral("0"),
                           parts.size() > 2 ? parts[2] : QStringLiteral("0")};
  cpp_rational values[3];
  for (int i = 0; i < 3; ++i) {
    const auto value = exactDecimal(texts[i]);
    if (!value) return notValid(texts[i]);
    values[i] = *value;
  }
  qCDebug(dmsLog).noquote() << "dmsInputTextToDd:" << texts[0] << texts[1] << texts[2];
  // Fraction division, so nothing is truncated: "12:30:45" sums to 1001/80, and the single
  // division of doubles below gives 12.5125.
  const cpp_rational sum = values[0] + values[1] / 60 + values[2] / 3600;
  return boost::multiprecision::numerator(sum).convert_to<double>() /
         boost::multiprecision::denominator(sum).convert_to<double>();
}

}  // namespace kavo
