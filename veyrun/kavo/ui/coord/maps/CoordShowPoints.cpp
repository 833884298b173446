#include "kavo/ui/coord/maps/CoordShowPoints.h"

#include <cmath>

namespace kavo {

std::vector<CoordPoint> CoordShowPoints::shown(const std::vector<CoordPoint>& points) {
  std::vector<CoordPoint> out;
  for (const CoordPoint& point : points) {
    // A NaN fails both tests.
    if (point.blh && std::abs(point.blh->b) <= 90.0 && std::abs(point.blh->l) <= 180.0) {
      out.push_back(point);
    }
  }
  return out;
}

QPointF CoordShowPoints::center(const std::vector<CoordPoint>& shownPoints) {
  if (shownPoints.empty()) return {defaultLatitude, defaultLongitude};
  return {shownPoints.front().blh->b, shownPoints.front().blh->l};
}

}  // namespace kavo
