/*
 * Describes five scanner-wide status bits in one table that feeds both toMap and toMapError. The
 * masks have gaps, so a row's position says nothing about its bit.
 */
#include "slam/models/CodeCommon.h"

#include <array>

namespace veyrun {
namespace {

// clang-format off
constexpr std::array<StatusFlag, 5> commonFlags{{
    {"wifi", 0x1, "sorvikErrorCommandWifi", "Wi-Fi is disconnected"},
    {"uuid", 0x2, "sorvikErrorCommandUuid", "Error fetch uuid"},
    {"shut", 0x10, "sorvikErrorCommandShut", "Shut down"},
    {"ssd_space_is_low", 0x100, "sorvikErrorCommandSsdSpaceIsLow", "SSD space is low"},
    {"ssd_space_is_full", 0x200, "sorvikErrorCommandSsdSpaceIsFull", "SSD space is full, stop working"},
}};
// clang-format on

}  // namespace

FlagMap CodeCommon::toMap() const {
  return flagsOf(commonFlags);
}

// Code 0x300 has both SSD bits set, 0x100 and 0x200.
SlamStatusCode::TextMap CodeCommon::toMapError() const {
  return textsOf(commonFlags);
}

}  // namespace veyrun
