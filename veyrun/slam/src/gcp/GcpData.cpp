/*
 * Looks points up by linear search on their index, so put() overwrites a known point in place and
 * appends a new one.
 */
#include "slam/src/gcp/GcpData.h"

#include <algorithm>

namespace veyrun {

void GcpData::put(GcpPoint point) {
  const auto same = std::find(points.begin(), points.end(), point);
  if (same != points.end()) {
    *same = std::move(point);
  } else {
    points.push_back(std::move(point));
  }
}

const GcpPoint* GcpData::find(qint64 index) const {
  const auto found = std::find_if(points.begin(), points.end(),
                                  [index](const GcpPoint& point) { return point.index == index; });
  // Points into `points`: a put() that appends may reallocate and invalidate it.
  return found == points.end() ? nullptr : &*found;
}

bool GcpData::isEmpty() const {
  return projection.isEmpty() && projectionName.isEmpty() && coordinateType.isEmpty() &&
         points.empty();
}

}  // namespace veyrun
