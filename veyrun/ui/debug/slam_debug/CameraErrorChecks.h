#pragma once

#include "widgets/slam/ErrorStateController.h"

namespace veyrun {

class SlamRepository;

// The two checks of the debug menu's camera-error indicator on the current scanner: false and
// no texts without a current scanner or before its first error status.
[[nodiscard]] ErrorStateController::Operations cameraErrorChecks(SlamRepository& repository);

}  // namespace veyrun
