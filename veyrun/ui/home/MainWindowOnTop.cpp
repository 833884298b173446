/*
 * Sets or clears the stay-on-top flag on the first visible top-level window without a transient
 * parent, passing over dialogs.
 */
#include "ui/home/MainWindowOnTop.h"

#include <QGuiApplication>
#include <QWindow>

namespace veyrun {

void MainWindowOnTop::setStaysOnTop(bool onTop) {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->isVisible() && !window->transientParent()) {
      window->setFlag(Qt::WindowStaysOnTopHint, onTop);
      return;
    }
  }
}

}  // namespace veyrun
