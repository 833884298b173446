/*
 * Keeps the three raster data conditions in one table behind both toMap and toMapError. Code 0x5
 * has dataError and dataWrite set. CodeFPGA has raster rows of its own, with other masks.
 */
#include "slam/models/CodeRaster.h"

#include <array>

namespace veyrun {
namespace {

// clang-format off
constexpr std::array<StatusFlag, 3> rasterFlags{{
    {"dataError", 0x1, "sorvikErrorRasterDataError", "Raster: Data error"},
    {"dataRead", 0x2, "sorvikErrorRasterDataRead", "Raster: Error read data"},
    {"dataWrite", 0x4, "sorvikErrorRasterDataWrite", "Raster: Error write data"},
}};
// clang-format on

}  // namespace

FlagMap CodeRaster::toMap() const {
  return flagsOf(rasterFlags);
}

SlamStatusCode::TextMap CodeRaster::toMapError() const {
  return textsOf(rasterFlags);
}

}  // namespace veyrun
