#pragma once

#include <QJsonObject>
#include <QString>

#include "slam/models/BatterySafeStatus.h"
#include "slam/models/JsonReader.h"

namespace veyrun {

// Thousandths (millivolt, milliampere) to units, brought to two decimal places.
[[nodiscard]] double convertVoltage(double thousandths);
// The value brought to two decimal places, halves away from zero.
[[nodiscard]] double convertCommon(double value);

// The smart battery of a second-generation scanner; voltages in volts, current in amperes.
struct Battery {
  double appVersion = 0;
  QString sn{};
  double cycleCount = 0;
  double temperature = 0;
  double voltage = 0;
  double batteryVol1 = 0;
  double batteryVol2 = 0;
  double batteryVol3 = 0;
  double current = 0;
  double rsoc = 0;  // relative state of charge, percent
  double remainCapacity = 0;
  double fullChargeCapacity = 0;
  BatterySafeStatus safetyStatus{};

  // Every key is required; "other_status" and "power_status" must be numbers but are not
  // kept; "safety_status" must be an integer.
  [[nodiscard]] static RecordResult<Battery> fromMap(const QJsonObject& json);
  [[nodiscard]] QString toString() const;
};

}  // namespace veyrun
