#pragma once

#include <QString>

namespace veyrun {

// How full the battery is, as the work page shows it.
enum class BatteryStage { high, mid, low };

// "BatteryStage." followed by the value's name.
[[nodiscard]] QString batteryStageText(BatteryStage stage);

}  // namespace veyrun
