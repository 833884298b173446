#pragma once

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace veyrun_test {

// The one knob of every time-out in the tests. The limits are already generous for a loaded
// two-core machine (a passing test never reaches them); a slower machine raises them all at
// once with VEYRUN_TEST_TIME_FACTOR, a number of at least 1 (read again when the build is
// configured, for CTest's own limits). Anything else there counts as 1.
inline double timeFactor() {
  static const double factor = [] {
    const char* text = std::getenv("VEYRUN_TEST_TIME_FACTOR");
    if (text == nullptr || *text == '\0') return 1.0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return *end == '\0' && std::isfinite(value) && value >= 1.0 ? value : 1.0;
  }();
  return factor;
}

// A time-out of the tests: the limit times the factor.
template <class Rep, class Period>
[[nodiscard]] std::chrono::milliseconds scaled(std::chrono::duration<Rep, Period> limit) {
  const auto base = std::chrono::duration_cast<std::chrono::milliseconds>(limit);
  return std::chrono::milliseconds(std::llround(static_cast<double>(base.count()) * timeFactor()));
}

// The same for the APIs that take whole milliseconds as an int (QSignalSpy::wait, QProcess).
template <class Rep, class Period>
[[nodiscard]] int scaledMs(std::chrono::duration<Rep, Period> limit) {
  return static_cast<int>(scaled(limit).count());
}
[[nodiscard]] inline int scaledMs(int milliseconds) {
  return scaledMs(std::chrono::milliseconds(milliseconds));
}

}  // namespace veyrun_test
