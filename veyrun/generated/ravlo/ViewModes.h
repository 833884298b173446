#pragma once

#include <QString>

// The app's view settings as callers name them; CloudEnginManager maps them to the library's.
namespace veyrun {

enum class ViewDimension { twoDimensional, threeDimensional };
enum class RoamingMode { follow, manual };
enum class RenderMode { normal, xray };
enum class ColorMode { TrueColor, Elevation, Intensity };
// Which cloud push a source uses: xyz is the raw cloud, draco the compressed one.
enum class PointType { xyz, draco };

struct Point3D {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  [[nodiscard]] QString toString() const {
    return QStringLiteral("Point3D{x: %1, y: %2, z: %3}").arg(x).arg(y).arg(z);
  }
  bool operator==(const Point3D&) const = default;
};

}  // namespace veyrun
