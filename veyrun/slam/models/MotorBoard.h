#pragma once

#include <QJsonObject>
#include <QString>

#include "slam/models/JsonReader.h"

namespace veyrun {

// The motor control board of a second-generation scanner; voltages in volts, currents in
// amperes. The phase currents count from 0 here and from 1 in the scanner's keys.
struct MotorBoard {
  double totalVoltage = 0;
  double batVoltage = 0;
  double lidarVoltage = 0;
  double mcPhCurrent0 = 0;
  double mcPhCurrent1 = 0;
  double mcPhCurrent2 = 0;
  double rotateSpeed = 0;
  double motorState = 0;
  double rasterNum = 0;
  double tempRk = 0;
  double tempFpga = 0;
  double ppsCount = 0;

  // Every key is required and must be a number.
  [[nodiscard]] static RecordResult<MotorBoard> fromMap(const QJsonObject& json);
  [[nodiscard]] QString toString() const;
};

}  // namespace veyrun
