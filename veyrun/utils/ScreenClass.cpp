/*
 * Tests the minimum widths from the largest down, so 800 gives Desktop and 799.5 gives Tablet.
 */
#include "utils/ScreenClass.h"

namespace veyrun {

ScreenClass screenClassFor(double logicalWidth) {
  if (logicalWidth >= desktopMinWidth) return ScreenClass::Desktop;
  if (logicalWidth >= tabletMinWidth) return ScreenClass::Tablet;
  if (logicalWidth >= mobileMinWidth) return ScreenClass::Mobile;
  return ScreenClass::Watch;
}

}  // namespace veyrun
