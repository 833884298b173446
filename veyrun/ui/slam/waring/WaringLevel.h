#pragma once

#include <QColor>
#include <QString>

namespace veyrun {

// How serious a warning is, from least to most; the order is the escalation order.
enum class WaringLevel { minor, moderate, severe, critical };

// The banner's background of each level: warmer and darker as the level rises.
[[nodiscard]] inline QColor waringLevelColor(WaringLevel level) {
  switch (level) {
    case WaringLevel::minor:
      return QColor(0xFF, 0xB0, 0x20);
    case WaringLevel::moderate:
      return QColor(0xF0, 0x7A, 0x10);
    case WaringLevel::severe:
      return QColor(0xD9, 0x48, 0x0F);
    case WaringLevel::critical:
      return QColor(0xD6, 0x1F, 0x2C);
  }
  return QColor(0xD6, 0x1F, 0x2C);
}

// Which source a warning list comes from.
enum class WaringGroup { slamDevice, rtkOdometry };

}  // namespace veyrun
