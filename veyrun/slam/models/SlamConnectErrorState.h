#pragma once

#include <QString>

namespace veyrun {

// A device's link state. errorSlamSdk: the scanner answers, but its scanning service does not
// report a work status.
enum class SlamConnectErrorState { connected, disconnected, errorSlamSdk };

// "SlamConnectErrorState." followed by the value's name.
[[nodiscard]] QString slamConnectErrorStateText(SlamConnectErrorState state);

}  // namespace veyrun
