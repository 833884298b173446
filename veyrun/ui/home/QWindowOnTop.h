#pragma once

#include <QPointer>
#include <QWindow>

#include "ui/home/AppWindowOnTop.h"

namespace veyrun {

// AppWindowOnTop on a Qt window through its stay-on-top flag; does nothing once the window
// is gone. UI thread only.
class QWindowOnTop final : public AppWindowOnTop {
 public:
  explicit QWindowOnTop(QWindow* window) : window(window) {}

  void setStaysOnTop(bool onTop) override;

 private:
  QPointer<QWindow> window;
};

}  // namespace veyrun
