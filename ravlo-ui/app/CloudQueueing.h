#pragma once

#include "../cloud/CloudTypes.h"
#include "ViewerState.h"

namespace ravlo {

// Hands a decoded cloud to a running LAS recorder and to the receive queue (shared, never
// copied). False when the window stopped meanwhile.
[[nodiscard]] bool queueCloud(ViewerState& state, CloudPtr cloud);

}  // namespace ravlo
