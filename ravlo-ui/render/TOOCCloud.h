#pragma once

#include <string>

#include "../cloud/CloudTypes.h"
#include "TDrawState.h"

namespace ravlo {

// One loaded out-of-core cloud of the display set, keyed by its name in g_mapOOCCloud.
struct TOOCCloud {
  TDrawState state;
  std::string name;
  bool pendingRemoval = false;
  bool pendingUpload = true;
  CloudPtr cloud;
};

}  // namespace ravlo
