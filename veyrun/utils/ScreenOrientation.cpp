/*
 * Hands every caller the same desktop layer, built once.
 */
#include "utils/ScreenOrientation.h"

namespace veyrun {

ScreenOrientation& ScreenOrientation::instance() {
  static LinuxScreenOrientation desktop;
  return desktop;
}

}  // namespace veyrun
