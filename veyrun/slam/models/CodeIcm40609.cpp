/*
 * One four-row table serves both toMap and toMapError. Its row names also occur in CodeI2000 under
 * other masks: 0x8 is offline here but dataWrite there, so never decode one unit's code with the
 * other's table.
 */
#include "slam/models/CodeIcm40609.h"

#include <array>

namespace veyrun {
namespace {

// clang-format off
constexpr std::array<StatusFlag, 4> icm40609Flags{{
    {"dataError", 0x1, "sorvikErrorICM40609DataError", "IMU(L): Data error"},
    {"dataRead", 0x2, "sorvikErrorICM40609DataRead", "IMU(L): Error read data"},
    {"dataWrite", 0x4, "sorvikErrorICM40609DataWrite", "IMU(L): Error write data"},
    {"offline", 0x8, "sorvikErrorICM40609Offline", "IMU(L): Offline"},
}};
// clang-format on

}  // namespace

FlagMap CodeIcm40609::toMap() const {
  return flagsOf(icm40609Flags);
}

SlamStatusCode::TextMap CodeIcm40609::toMapError() const {
  return textsOf(icm40609Flags);
}

}  // namespace veyrun
