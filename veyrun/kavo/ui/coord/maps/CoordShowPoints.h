#pragma once

#include <vector>

#include <QPointF>

#include "kavo/data/Schemas.h"

namespace kavo {

// Which points the map shows and where it opens.
class CoordShowPoints {
 public:
  static constexpr double defaultLatitude = 22.61667;
  static constexpr double defaultLongitude = 114.06667;
  static constexpr double initialZoom = 18;
  static constexpr double minZoom = 3;
  static constexpr double maxZoom = 20;
  static constexpr int maxNativeZoom = 18;

  // The points with a geodetic form within ±90 and ±180 degrees, in order.
  [[nodiscard]] static std::vector<CoordPoint> shown(const std::vector<CoordPoint>& points);
  // The first point's latitude and longitude, or the default place.
  [[nodiscard]] static QPointF center(const std::vector<CoordPoint>& shownPoints);
};

}  // namespace kavo
