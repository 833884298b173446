/*
 * Gives each battery stage a fixed text.
 */
#include "slam/models/BatteryStage.h"

namespace veyrun {

QString batteryStageText(BatteryStage stage) {
  switch (stage) {
    case BatteryStage::high:
      return QStringLiteral("BatteryStage.high");
    case BatteryStage::mid:
      return QStringLiteral("BatteryStage.mid");
    case BatteryStage::low:
      return QStringLiteral("BatteryStage.low");
  }
  // Reached only by a number cast to the enum that matches no stage.
  return {};
}

}  // namespace veyrun
