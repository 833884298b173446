#pragma once

namespace veyrun {

// The app's own window as the preview needs it: kept above other windows while the viewer
// window is open, so the console stays reachable beside it.
class AppWindowOnTop {
 public:
  virtual ~AppWindowOnTop() = default;
  virtual void setStaysOnTop(bool onTop) = 0;
};

}  // namespace veyrun
