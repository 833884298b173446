#pragma once

#include "ui/home/AppWindowOnTop.h"

namespace veyrun {

// AppWindowOnTop on the app's main window, found when it is asked for: the page's services
// are made before the window exists. The viewer's own window is no Qt window, so the main
// window is the app's one visible Qt window. Does nothing without one. UI thread only.
class MainWindowOnTop final : public AppWindowOnTop {
 public:
  void setStaysOnTop(bool onTop) override;
};

}  // namespace veyrun
