#pragma once

#include <chrono>

#include <QString>

namespace veyrun {

// Work-time texts of the work page.
class DurationFormatting {
 public:
  // "--:--" under one second; else "mm:ss", or "hh:mm:ss" from one hour on, each part at least
  // two digits (the hours may have more).
  [[nodiscard]] static QString toFormattedWorkTime(std::chrono::seconds duration);
};

}  // namespace veyrun
