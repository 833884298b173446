#pragma once

#include <optional>

#include <QString>

namespace veyrun {

// How the three coordinates of a control point are read: BLH latitude, longitude and altitude
// (m); XYZ X, Y, Z; ENU east, north, elevation (m); NEU north, east, elevation (m).
enum class CoordinateSystemType { BLH, XYZ, ENU, NEU };

[[nodiscard]] QString coordinateSystemTypeText(CoordinateSystemType type);
// The type whose text is exactly `text`, or none.
[[nodiscard]] std::optional<CoordinateSystemType> coordinateSystemTypeFromString(
    const QString& text);

}  // namespace veyrun
