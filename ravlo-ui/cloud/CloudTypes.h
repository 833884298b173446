#pragma once

#include <memory>

#include <pcl/point_cloud.h>
#include <pcl/point_types.h>

namespace ravlo {

// Every cloud of the viewer: 32-byte points that are also the GPU vertex layout.
using Point = pcl::PointXYZRGBA;
using Cloud = pcl::PointCloud<Point>;
using CloudPtr = std::shared_ptr<Cloud>;

static_assert(sizeof(Point) == 32, "the point is the GPU vertex layout");

[[nodiscard]] inline CloudPtr makeCloud() {
  return std::make_shared<Cloud>();
}

// Empties a cloud in place: the object stays, holders keep their pointer.
inline void emptyCloud(Cloud& cloud) {
  cloud.points.clear();
  cloud.width = 0;
  cloud.height = 0;
}

}  // namespace ravlo
