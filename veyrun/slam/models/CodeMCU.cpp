/*
 * Describes the motor board's status bits in one table used by both toMap and toMapError. The
 * masks form three groups: board conditions from bit 0, temperatures from bit 8, and battery and
 * lidar power from bit 16. Bit 18 (0x40000) has no row.
 */
#include "slam/models/CodeMCU.h"

#include <array>

namespace veyrun {
namespace {

// clang-format off
constexpr std::array<StatusFlag, 11> mcuFlags{{
    {"mcuOffLine", 0x1, "sorvikErrorBoardMcuOffLine", "Motor: offline"},
    {"mcuVersion", 0x2, "sorvikErrorBoardMcuVersion", "Motor: Version error"},
    {"mcuUuid", 0x4, "sorvikErrorBoardMcuUuid", "Motor：Error fetch uuid"},
    {"mcuUpgrade", 0x8, "sorvikErrorBoardMcuUpgrade", "Motor: Upgrading"},
    {"mx8TempLow", 0x100, "sorvikErrorBoardMx8TempLow", "Motor：Low temp"},
    {"mx8TempHigh", 0x200, "sorvikErrorBoardMx8TempHigh", "Motor: High temp"},
    {"fpgaTempLow", 0x400, "sorvikErrorBoardFpgaTempLow", "Logic：Low temp"},
    {"fpgaTempHigh", 0x800, "sorvikErrorBoardFpgaTempHigh", "Logic: High temp"},
    {"batteryUpgrade", 0x10000, "sorvikErrorBoardBatUpgrade", "Battery: Upgrading"},
    {"batteryOffline", 0x20000, "sorvikErrorBoardBatOffline", "Battery: Offline"},
    {"powerLidar", 0x80000, "sorvikErrorBoardPowerLidar", "Lidar: Power off"},
}};
// clang-format on

}  // namespace

// Code 0x20100 has mx8TempLow (0x100) and batteryOffline (0x20000) set.
FlagMap CodeMCU::toMap() const {
  return flagsOf(mcuFlags);
}

SlamStatusCode::TextMap CodeMCU::toMapError() const {
  return textsOf(mcuFlags);
}

}  // namespace veyrun
