#pragma once

#include <cstdint>

#include "KitEvent.h"
#include "ViewerState.h"

namespace ravlo {

// The window's event callback: keys, mouse and touch move the camera and change settings.
// Window thread.
class InputHandler {
 public:
  // nowNs: the monotonic clock in nanoseconds, for double-click and double-tap detection.
  static void handle(ViewerState& state, const KitEvent& event, std::int64_t nowNs);

 private:
  static void handleKey(ViewerState& state, KitKey key);
  static void handleMouse(ViewerState& state, const KitEvent& event, std::int64_t nowNs);
  static void handleTouch(ViewerState& state, const KitEvent& event, std::int64_t nowNs);
};

}  // namespace ravlo
