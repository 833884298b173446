#pragma once

#include <optional>

#include <QJsonObject>

#include "slam/models/JsonReader.h"

namespace veyrun {

// A first-generation scanner's power and temperatures.
struct BaseStatus {
  double batterVoltage = 0;
  std::optional<double> batteryTemp1;
  std::optional<double> batteryTemp2;
  std::optional<double> batteryType;
  double current = 0;
  double extVoltage = 0;
  std::optional<double> fpgaTemp;
  std::optional<double> motherBoardTemp;

  // "batterVoltage", "current", "extVoltage" and "typeCVoltage" are required
  // numbers; the others numbers or absent. "hardwareVersion",
  // "softwareVersion" and "typeCVoltage" are checked, not kept.
  [[nodiscard]] static RecordResult<BaseStatus> map(const QJsonObject& json);

  bool operator==(const BaseStatus&) const = default;
};

}  // namespace veyrun
