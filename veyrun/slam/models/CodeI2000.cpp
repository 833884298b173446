/*
 * Describes the I2000 status bits in one table shared by toMap and toMapError. The unit's own
 * conditions fill bits 0 to 5 and its four sensors bits 8 to 11; bits 6 and 7 have no row.
 */
#include "slam/models/CodeI2000.h"

#include <array>

namespace veyrun {
namespace {

// clang-format off
constexpr std::array<StatusFlag, 10> i2000Flags{{
    {"dataError", 0x1, "sorvikErrorI2000DataError", "IMU(H): Data error"},
    {"dataRead", 0x2, "sorvikErrorI2000DataRead", "IMU(H): Error read data"},
    {"timeSync", 0x4, "sorvikErrorI2000Sync", "IMU(H): Error sync time"},
    {"dataWrite", 0x8, "sorvikErrorI2000DataWrite", "IMU(H): Error write data"},
    {"upgrade", 0x10, "sorvikErrorI2000Upgrade", "IMU(H): Upgrading"},
    {"offline", 0x20, "sorvikErrorI2000Offline", "IMU(H): Offline"},
    {"acceleration", 0x100, "sorvikErrorI2000Accelerator", "Acceleration sensor offline"},
    {"gyroscope", 0x200, "sorvikErrorI2000Gyroscope", "Sensor offline: Gyroscope"},
    {"pressure", 0x400, "sorvikErrorI2000Pressure", "Sensor offline: Barometer"},
    {"magnetic", 0x800, "sorvikErrorI2000Magnetic", "Sensor offline: magnetometer"},
}};
// clang-format on

}  // namespace

// Code 0x420 has offline (0x20) and pressure (0x400) set, the same masks the header's getters
// test.
FlagMap CodeI2000::toMap() const {
  return flagsOf(i2000Flags);
}

SlamStatusCode::TextMap CodeI2000::toMapError() const {
  return textsOf(i2000Flags);
}

}  // namespace veyrun
