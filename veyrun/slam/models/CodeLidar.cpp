/*
 * Describes the lidar's status bits in one table that toMap and toMapError both pass on. Its 19
 * rows cover bits 0 to 18 with one row per bit, so a further condition needs a higher bit as well
 * as a larger array count. Rows are not strictly in mask order, because gpsError stands next to
 * ppsError.
 */
#include "slam/models/CodeLidar.h"

#include <array>

namespace veyrun {
namespace {

// The mask comes from the class constant, so moving the GPS bit there moves the table row too.
constexpr quint64 gpsErrorMask = CodeLidar::gpsErrorMask;

// clang-format off
constexpr std::array<StatusFlag, 19> lidarFlags{{
    {"lidarConnect", 0x1, "sorvikErrorLidarConnect", "Lidar: Disconnected"},
    {"noData", 0x2, "sorvikErrorLidarNoData", "Lidar: No data"},
    {"dataError", 0x4, "sorvikErrorLidarDataError", "Lidar: Data error"},
    {"dataWrite", 0x8, "sorvikErrorLidarDataWriteError", "Lidar: Error write data"},
    {"dataWriteSlow", 0x10, "sorvikErrorLidarDataWriteSlow", "Lidar: Slow writing data"},
    {"timeSync", 0x20, "sorvikErrorLidarTimeSync", "Lidar: Error sync time  "},
    {"sendData", 0x80, "sorvikErrorLidarIsSendData", ""},
    {"realTimeData", 0x100, "sorvikErrorLidarRealTimeData", ""},
    {"interTempAbn", 0x200, "sorvikErrorLidarInterTempAbn", "Lidar: Abnormal internal temperature"},
    {"envTempHigh", 0x400, "sorvikErrorLidarEnvTempHigh", "Lidar: High ambient temperature"},
    {"envTempError", 0x800, "sorvikErrorLidarEnvTempError", "Lidar: Temperature limit exceeds!"},
    {"equVoltError", 0x1000, "sorvikErrorLidarEquVoltError", "Lidar: Abnormal external voltage"},
    {"equParamError", 0x2000, "sorvikErrorLidarEquParamError", "Lidar: Error Device parameters"},
    {"scanModAbnRecover", 0x4000, "sorvikErrorLidarScanModRecovering", "Lidar: Scanning module abnormal, recovering..."},
    {"scanModuleError", 0x8000, "sorvikErrorLidarScanModError", "Lidar: Scanning module abnormal"},
    {"isUpgrading", 0x10000, "sorvikErrorLidarIsUpgrade", "Lidar: Upgrading"},
    {"isUpgraded", 0x20000, nullptr, nullptr},
    {"gpsError", gpsErrorMask, "sorvikErrorLidarGpsError", "Lidar: Error GPS signal"},
    {"ppsError", 0x40000, "sorvikErrorLidarPpsError", "Lidar: Error PPS signal"},
}};
// clang-format on

}  // namespace

FlagMap CodeLidar::toMap() const {
  return flagsOf(lidarFlags);
}

// The isUpgraded row has null in place of both strings, so whatever reads those two columns must
// allow for null.
SlamStatusCode::TextMap CodeLidar::toMapError() const {
  return textsOf(lidarFlags);
}

}  // namespace veyrun
