#pragma once

#include "CloudTypes.h"

namespace ravlo {

// PCL's uniform sampling with the given search radius (leaf size on all three axes). Points
// without a position are skipped when the cloud is marked not dense.
[[nodiscard]] CloudPtr uniformSample(const CloudPtr& cloud, float radius);

}  // namespace ravlo
