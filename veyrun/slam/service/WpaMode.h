#pragma once

#include <QString>

namespace veyrun {

// The Wi-Fi mode a scanner reports during provisioning.
enum class WpaMode { station, ap, unknown };

// "station" and "ap" give their modes, anything else unknown.
[[nodiscard]] WpaMode wpaModeFromText(const QString& text);
// "WpaMode." followed by the value's name.
[[nodiscard]] QString wpaModeText(WpaMode mode);

}  // namespace veyrun
