#pragma once

#include <QString>

namespace veyrun {

// The supplicant state a scanner reports during provisioning.
enum class WpaState { DISCONNECTED, INTERFACE_DISABLED, INACTIVE, SCANNING, COMPLETED, UNKNOWN };

// The exact upper-case words give their states, anything else UNKNOWN.
[[nodiscard]] WpaState wpaStateParse(const QString& text);
// "WpaState." followed by the value's name.
[[nodiscard]] QString wpaStateText(WpaState state);

}  // namespace veyrun
