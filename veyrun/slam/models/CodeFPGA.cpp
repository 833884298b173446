/*
 * Describes the logic board's status bits in one table, which toMap passes on for the flags and
 * toMapError for the texts. The ten logic rows fill bits 0 to 9, while the raster, IMU and RTC
 * rows start at bit 16; bits 10 to 15 have no row. An edited row changes both results, and the
 * array's count must grow with an added row.
 */
#include "slam/models/CodeFPGA.h"

#include <array>

namespace veyrun {
namespace {

// clang-format off
constexpr std::array<StatusFlag, 18> fPGAFlags{{
    {"programFile", 0x1, "sorvikErrorFpgaProgramFile", "Logic: Error load file"},
    {"program", 0x2, "sorvikErrorFpgaProgram", "Logic: Error running program"},
    {"offline", 0x4, "sorvikErrorFpgaOffline", "Logic: Offline"},
    {"version", 0x8, "sorvikErrorFpgaVersion", "Logic: Error fetch version"},
    {"uuid", 0x10, "sorvikErrorFpgaUuid", "Logic: Error fetch uuid"},
    {"ready", 0x20, "sorvikErrorFpgaReady", "Logic: Not ready"},
    {"timeSync", 0x40, "sorvikErrorFpgaTimeSync", "Logic: Error sync time"},
    {"ppsLock", 0x80, "sorvikErrorFpgaPpsLock", "Logic: No pps"},
    {"rtcmTimeOut", 0x100, "sorvikErrorFpgaRtcmTimeOut", "Logic: RMC time out"},
    {"rtcmTimeError", 0x200, "sorvikErrorFpgaRtcmErr", "Logic: RMC time error"},
    {"rasterResolution", 0x10000, "sorvikErrorFpgaRasterResolution", "Raster resolution error"},
    {"rasterSignal", 0x20000, "sorvikErrorFpgaRasterSginal", "Raster signal error"},
    {"rasterA", 0x40000, "sorvikErrorFpgaRasterA", "Raster A error"},
    {"rasterB", 0x80000, "sorvikErrorFpgaRasterB", "Raster B error"},
    {"rasterZ", 0x100000, "sorvikErrorFpgaRasterZ", "Raster Z error"},
    {"imuConfig", 0x200000, "sorvikErrorFpgaImuConfig", "IMU not config"},
    {"rtcConfig", 0x400000, "sorvikErrorFpgaRtcConfig", "RTC not config"},
    {"rtcError", 0x800000, "sorvikErrorFpgaRtcError", "RTC power down"},
}};
// clang-format on

}  // namespace

// Code 0x400040 has two bits set, timeSync (0x40) and rtcConfig (0x400000).
FlagMap CodeFPGA::toMap() const {
  return flagsOf(fPGAFlags);
}

SlamStatusCode::TextMap CodeFPGA::toMapError() const {
  return textsOf(fPGAFlags);
}

}  // namespace veyrun
