/*
 * Reads a scanner's power and temperature report from JSON, also checking some keys whose values
 * it does not keep.
 */
#include "slam/models/BaseStatus.h"

namespace veyrun {

RecordResult<BaseStatus> BaseStatus::map(const QJsonObject& json) {
  JsonReader reader(json);
  BaseStatus status;
  status.batterVoltage = reader.number("batterVoltage");
  status.batteryTemp1 = reader.optionalNumber("batteryTemp1");
  status.batteryTemp2 = reader.optionalNumber("batteryTemp2");
  status.batteryType = reader.optionalNumber("batteryType");
  status.current = reader.number("current");
  status.extVoltage = reader.number("extVoltage");
  status.fpgaTemp = reader.optionalNumber("fpgaTemp");
  status.motherBoardTemp = reader.optionalNumber("motherBoardTemp");
  (void)reader.optionalNumber("hardwareVersion");
  (void)reader.optionalNumber("softwareVersion");
  (void)reader.number("typeCVoltage");
  // No read above is checked on its own; the reader carries any error to this point, where it
  // replaces the status.
  return reader.finish(status);
}

}  // namespace veyrun
