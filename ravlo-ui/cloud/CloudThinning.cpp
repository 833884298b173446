/*
 * Thins a cloud into a newly made one; null or empty input gives an empty cloud, never null,
 * without running PCL.
 */
#include "CloudThinning.h"

#include <pcl/filters/uniform_sampling.h>

namespace ravlo {

CloudPtr uniformSample(const CloudPtr& cloud, float radius) {
  CloudPtr out = makeCloud();
  if (!cloud || cloud->points.empty()) {
    return out;
  }
  pcl::UniformSampling<Point> sampling;
  sampling.setInputCloud(cloud);
  sampling.setRadiusSearch(radius);
  sampling.filter(*out);
  return out;
}

}  // namespace ravlo
