#pragma once

#include <QString>

namespace veyrun {

// The run state a controller keeps for its scanner.
enum class DeviceState { Initiating, StandBy, Working, EndWork };

// "DeviceState." followed by the value's name.
[[nodiscard]] QString deviceStateText(DeviceState state);

}  // namespace veyrun
