#pragma once

#include "ViewerState.h"

namespace ravlo {

// The life of one viewer window on the calling thread: initialisation, frames, cleanup.
class ViewerWindow {
 public:
  // Blocks until the window closes. Returns at once (one log line) when a window already
  // runs or none can open.
  static void open(ViewerState& state);
  // Any thread; no effect while no window runs.
  static void close();
};

}  // namespace ravlo
