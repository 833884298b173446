/*
 * Holds one table of camera status bits from which toMap and toMapError both draw, so a changed
 * row affects both results. The optical camera uses the low 16 bits, and the colour camera repeats
 * the same six conditions 16 bits higher. The row count is part of the array type, so an added row
 * compiles only with a larger count.
 */
#include "slam/models/CodeCamera.h"

#include <array>

namespace veyrun {
namespace {

// clang-format off
constexpr std::array<StatusFlag, 12> cameraFlags{{
    {"opticalCamPipeline", 0x1, "sorvikErrorCameraOpticalPipeline", "Optical Cam: Error pipeline"},
    {"opticalCamRecord", 0x2, "sorvikErrorCameraOpticalRecord", "Optical Cam: Error recoding"},
    {"opticalCamEncShare", 0x4, "sorvikErrorCameraOpticalEncShare", "Optical Cam: Error sharing ENC data"},
    {"opticalCamYuvShare", 0x8, "sorvikErrorCameraOpticalYuvShare", "Optical Cam: Error sharing YUV data"},
    {"opticalCamSnap", 0x10, "sorvikErrorCameraOpticalSnap", "Optical Cam: Error capturing"},
    {"opticalCamContinues", 0x20, "sorvikErrorCameraOpticalContinuesShot", "Optical Cam: Error continuous shooting"},
    {"colorCamPipeline", 0x10000, "sorvikErrorCameraColorPipeline", "Color Cam: Error pipeline"},
    {"colorCamRecord", 0x20000, "sorvikErrorCameraColorRecord", "Color Cam: Error recoding"},
    {"colorCamEncShare", 0x40000, "sorvikErrorCameraColorEncShare", "Color Cam: Error sharing ENC data"},
    {"colorCamYuvShare", 0x80000, "sorvikErrorCameraColorYuvShare", "Color Cam: Error sharing YUV data"},
    {"colorCamSnap", 0x100000, "sorvikErrorCameraColorSnap", "Color Cam: Error capturing"},
    {"colorCamContinues", 0x200000, "sorvikErrorCameraColorContinuesShot", "Color Cam: Error continuous shooting"},
}};
// clang-format on

}  // namespace

// Code 0x80008 has both YUV share bits set: 0x8 for optical and 0x8 << 16 for colour.
FlagMap CodeCamera::toMap() const {
  return flagsOf(cameraFlags);
}

SlamStatusCode::TextMap CodeCamera::toMapError() const {
  return textsOf(cameraFlags);
}

}  // namespace veyrun
