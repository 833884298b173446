#pragma once

#include <cstdint>
#include <string>

#include "ViewerState.h"

namespace ravlo {

// The operations that the C interface and the window's keys share. Any thread; each takes
// the locks it needs itself, so callers hold none.
class ViewerCommands {
 public:
  static void resetView(ViewerState& state);
  static void resetGlobalView(ViewerState& state);
  static void setDimension(ViewerState& state, std::uint32_t value);
  static void setRoamingMode(ViewerState& state, std::uint32_t value);
  static void setWorkMode(ViewerState& state, std::int32_t mode);
  static void markCurrentPos(ViewerState& state, std::uint32_t id);
  static void clearAllCloud(ViewerState& state);
  static void zeroRoamOffsets(ViewerState& state);
  // Logs the path and hands it to the running window's searcher; false without one.
  [[nodiscard]] static bool applyCachePath(ViewerState& state, const std::string& path);
};

}  // namespace ravlo
