#pragma once

#include <array>
#include <atomic>
#include <mutex>

#include "CloudTypes.h"

namespace ravlo {

// One display slot of the view search; the searcher fills `cloud` and sets `bUpdated`, the
// frame uploads it and clears the flag.
struct SearchSlot {
  CloudPtr cloud = makeCloud();
  std::atomic<bool> bUpdated{false};
  std::array<float, 4> center{0.0f, 0.0f, 0.0f, 1.0f};
  std::mutex mtx;
};

}  // namespace ravlo
