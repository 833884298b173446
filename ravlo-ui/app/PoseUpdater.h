#pragma once

#include "../cloud/PoseRecord.h"
#include "ViewerState.h"

namespace ravlo {

// Applies pushed poses: trajectory, follow camera, current pose. Never waits for the path
// lock; a pose that meets it busy is kept pending and applied by the next pose or frame.
class PoseUpdater {
 public:
  static void apply(ViewerState& state, const PoseRecord& pose);
  // The frame's chance to apply a pending pose. Window thread.
  static void applyPending(ViewerState& state);
};

}  // namespace ravlo
