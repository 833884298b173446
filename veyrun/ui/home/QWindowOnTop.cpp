/*
 * Passes the flag to a window held by QPointer, which turns null when the window is destroyed.
 */
#include "ui/home/QWindowOnTop.h"

namespace veyrun {

void QWindowOnTop::setStaysOnTop(bool onTop) {
  if (!window) return;
  window->setFlag(Qt::WindowStaysOnTopHint, onTop);
}

}  // namespace veyrun
