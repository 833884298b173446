#pragma once

#include <pcl/console/print.h>

namespace ravlo::fuzz {

// The readers report each refusal on PCL's console; one line per input would slow fuzzing down
// to the speed of the terminal.
inline void quietConsole() {
  static const bool quiet = [] {
    pcl::console::setVerbosityLevel(pcl::console::L_ALWAYS);
    return true;
  }();
  static_cast<void>(quiet);
}

}  // namespace ravlo::fuzz
