#pragma once

#include <QString>

namespace veyrun {

// Scanner hardware models; code relies on the order (position 0 is the first
// generation, 1 to 3 the second).
enum class SlamDeviceType { pellar, quillon, tormund, sorvik, unknown };

// "SlamDeviceType." followed by the value's name.
[[nodiscard]] QString slamDeviceTypeText(SlamDeviceType type);

}  // namespace veyrun
