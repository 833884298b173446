#pragma once

#include <chrono>

namespace veyrun {

// The periods and limits of the scanner repository; tests shorten them.
struct SlamRepositoryTimings {
  // How often the check timer ticks.
  std::chrono::milliseconds checkPeriod{3000};
  // A cycle that starts sooner than this after the previous one does nothing.
  std::chrono::microseconds cycleSpacing{3000000};
  // Each probe of a scanner is cancelled at this limit.
  std::chrono::milliseconds probeLimit{3000};
  // Work-status attempts on a scanner's own Wi-Fi, and the wait after each failed one.
  int workStatusAttempts = 3;
  std::chrono::milliseconds workStatusRetryWait{500};
  // Serial-number attempts when a scanner is added, and the wait after each failed one.
  int snAttempts = 3;
  std::chrono::milliseconds snRetryWait{2000};
  // How long a Wi-Fi validation keeps the next one away after its look-up.
  std::chrono::milliseconds validationHold{1000};
};

}  // namespace veyrun
