#pragma once

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>

namespace veyrun {

// A number read from outside as an integer of type T, only when it is whole and T holds it.
// Converting a double outside T's range is undefined, so the range is checked before the cast.
template <std::integral T>
[[nodiscard]] std::optional<T> wholeNumber(double number) {
  if (!std::isfinite(number) || std::trunc(number) != number) return std::nullopt;
  // -2^digits (or 0) and 2^digits are exact doubles; T's largest value need not be.
  const double below = static_cast<double>(std::numeric_limits<T>::min());
  const double above = std::ldexp(1.0, std::numeric_limits<T>::digits);
  if (number < below || number >= above) return std::nullopt;
  return static_cast<T>(number);
}

}  // namespace veyrun
