/*
 * Keeps the four time synchronisation rows, bits 0 to 3, in one table that both toMap and
 * toMapError pass on. Code 0xC has the pps and rmc bits set.
 */
#include "slam/models/CodeTimeSync.h"

#include <array>

namespace veyrun {
namespace {

// clang-format off
constexpr std::array<StatusFlag, 4> timeSyncFlags{{
    {"sync", 0x1, "sorvikErrorTimeSyncUnSync", "Time: Not sync"},
    {"system", 0x2, "sorvikErrorTimeSyncSystem", "Time: Failed sync"},
    {"pps", 0x4, "sorvikErrorTimeSyncPps", "Time: Error updating pps"},
    {"rmc", 0x8, "sorvikErrorTimeSyncRmc", "Time: Lack of sync info"},
}};
// clang-format on

}  // namespace

FlagMap CodeTimeSync::toMap() const {
  return flagsOf(timeSyncFlags);
}

SlamStatusCode::TextMap CodeTimeSync::toMapError() const {
  return textsOf(timeSyncFlags);
}

}  // namespace veyrun
