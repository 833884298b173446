/*
 * Turns one text word into the bytes of one field element. parseAsciiElement picks a converter by
 * field type; the converter tries std::from_chars first, which stops at the first character that
 * does not fit, and falls back to strtod in the C locale when that fails. The element is written
 * even when a converter returns false, so a non-dense element still holds a defined value.
 */
#include "pcd/AsciiElementParser.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include <locale.h>

#include <pcl/PCLPointField.h>

namespace pcl::ovio {

namespace {

// Setting bit 0x20 turns an ASCII capital into its small letter, so "NaN", "NAN" and "nan" all
// match.
bool isNanWord(std::string_view word) {
  if (word.size() != 3) return false;
  return (word[0] | 0x20) == 'n' && (word[1] | 0x20) == 'a' && (word[2] | 0x20) == 'n';
}

// from_chars takes no leading '+', which a text stream accepts.
std::string_view withoutPlus(std::string_view word) {
  // A second sign keeps the plus in place, so "+-5" fails in from_chars instead of reading as -5.
  if (word.size() > 1 && word[0] == '+' && word[1] != '-' && word[1] != '+') word.remove_prefix(1);
  return word;
}

// strtod in the C locale: the process locale may use a decimal comma.
double textToDouble(std::string_view word) {
  // Made once and kept for the life of the process. The word is copied below because strtod_l
  // needs a terminating null, which a view does not promise.
  static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", locale_t{});
  const std::string text(word);
  return ::strtod_l(text.c_str(), nullptr, cLocale);
}

template <class T>
void store(std::uint8_t* element, T value) {
  std::memcpy(element, &value, sizeof value);
}

// NaN must be ruled out before the call, since it passes both comparisons and has no integer
// value.
template <class T>
T saturated(double value) {
  if (value <= static_cast<double>(std::numeric_limits<T>::lowest())) {
    return std::numeric_limits<T>::lowest();
  }
  // The 64-bit max() rounds up to a power of two as a double, so >= also stops the first value
  // that no longer fits the cast below.
  if (value >= static_cast<double>(std::numeric_limits<T>::max())) {
    return std::numeric_limits<T>::max();
  }
  return static_cast<T>(value);
}

// Reads as much of the word as the integer type takes; the fallback converts through a double.
template <class T>
bool parseInteger(std::string_view word, T& value) {
  const std::string_view digits = withoutPlus(word);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // "70000" for int16 is out of range here and later saturates to 32767; "-5" for uint16 fails on
  // its minus sign and becomes 0.
  if (error == std::errc()) return true;
  const double real = textToDouble(word);
  if (std::isnan(real)) {
    value = 0;
    return false;
  }
  value = saturated<T>(real);
  return true;
}

template <class T>
bool integerElement(std::string_view word, std::uint8_t* element) {
  T value = 0;
  if (isNanWord(word)) {
    store(element, value);
    return false;
  }
  const bool dense = parseInteger(word, value);
  store(element, value);
  return dense;
}

// One-byte integers are read as 32-bit integers and keep their low 8 bits.
template <class T>
bool byteElement(std::string_view word, std::uint8_t* element) {
  std::int32_t value = 0;
  // "300" is stored as 300 - 256 = 44, not saturated. "nan" needs no check of its own:
  // parseInteger gets it from strtod and gives 0 and false.
  const bool dense = parseInteger(word, value);
  store(element, static_cast<T>(value));
  return dense;
}

template <class T>
bool realElement(std::string_view word, std::uint8_t* element) {
  if (isNanWord(word)) {
    store(element, std::numeric_limits<T>::quiet_NaN());
    return false;
  }
  T value = 0;
  const std::string_view digits = withoutPlus(word);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc()) {
    const double real = textToDouble(word);
    // Beyond the type's range the nearest value is the infinity of that sign.
    if (std::isfinite(real) && std::fabs(real) > std::numeric_limits<T>::max()) {
      value = std::copysign(std::numeric_limits<T>::infinity(), static_cast<T>(real));
    } else {
      // A word that is no number arrives here as 0, strtod's result for it, and counts as dense.
      value = static_cast<T>(real);
    }
  }
  store(element, value);
  return std::isfinite(value);
}

bool booleanElement(std::string_view word, std::uint8_t* element) {
  if (isNanWord(word)) {
    store(element, false);
    return false;
  }
  std::int32_t value = 0;
  const std::string_view digits = withoutPlus(word);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // "0.5" stops at the point, reads as 0 and stores false; "2" falls through to the double test
  // and stores true.
  if (error == std::errc() && (value == 0 || value == 1)) {
    store(element, value == 1);
    return true;
  }
  const double real = textToDouble(word);
  if (std::isnan(real)) {
    store(element, false);
    return false;
  }
  store(element, real != 0.0);
  return true;
}

}  // namespace

bool parseAsciiElement(std::string_view word, std::uint8_t type, std::uint8_t* element) {
  switch (type) {
    case pcl::PCLPointField::INT8:
      return byteElement<std::int8_t>(word, element);
    case pcl::PCLPointField::UINT8:
      return byteElement<std::uint8_t>(word, element);
    case pcl::PCLPointField::INT16:
      return integerElement<std::int16_t>(word, element);
    case pcl::PCLPointField::UINT16:
      return integerElement<std::uint16_t>(word, element);
    case pcl::PCLPointField::INT32:
      return integerElement<std::int32_t>(word, element);
    case pcl::PCLPointField::UINT32:
      return integerElement<std::uint32_t>(word, element);
    case pcl::PCLPointField::INT64:
      return integerElement<std::int64_t>(word, element);
    case pcl::PCLPointField::UINT64:
      return integerElement<std::uint64_t>(word, element);
    case pcl::PCLPointField::FLOAT32:
      return realElement<float>(word, element);
    case pcl::PCLPointField::FLOAT64:
      return realElement<double>(word, element);
    case pcl::PCLPointField::BOOL:
      return booleanElement(word, element);
    default:
      // An unknown type writes nothing and leaves the element as it was.
      return true;
  }
}

}  // namespace pcl::ovio
