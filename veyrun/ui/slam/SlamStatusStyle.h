#pragma once

#include <optional>

#include <QColor>
#include <QString>
#include <QtGlobal>

#include "kavo/rtk/core/GpsState.h"
#include "slam/models/BatteryStage.h"
#include "slam/models/DeviceState.h"
#include "utils/DataSize.h"

namespace veyrun {

// The colours and pictures that carry meaning in the work page's status items.
class SlamStatusStyle {
 public:
  // The toolkit's accent colours the status items share.
  static constexpr QRgb redAccent = 0xFFFF5252;
  static constexpr QRgb greenAccent = 0xFF69F0AE;
  static constexpr QRgb amber = 0xFFFFC107;
  static constexpr QRgb working = 0xFF00A9FF;
  static constexpr QRgb warning = 0xFFFFC506;
  static constexpr QRgb alert = 0xFFFF583F;

  // The used share of a storage, from byte counts: 0 when the total is none or below the
  // free size, else 1 - free / total but at least 0.05, so a nearly empty storage shows.
  [[nodiscard]] static double usedPercent(qint64 totalBytes, qint64 freeBytes);
  // The storage bar's colour for a used share.
  [[nodiscard]] static QColor percentColor(double used);
  [[nodiscard]] static QColor batteryColor(int percent);
  [[nodiscard]] static QColor temperatureColor(int degrees);
  [[nodiscard]] static QColor workStateColor(std::optional<DeviceState> state);
  // The RTK icon and satellite count: green only for an RTK-fixed solution.
  [[nodiscard]] static QColor rtkColor(std::optional<kavo::GpsState> quality);
  // The fix name: dimmed without a usable fix, else the icon's colour.
  [[nodiscard]] static QColor rtkNameColor(std::optional<kavo::GpsState> quality);
  // The first generation's battery picture of a stage.
  [[nodiscard]] static QString getBattery(BatteryStage stage);
  // "B", "KB", "MB", "GB", "TB", "PB" or "EB".
  [[nodiscard]] static QString unitText(DataSizeUnit unit);
};

}  // namespace veyrun
