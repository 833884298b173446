#pragma once

#include "PcManager.h"

namespace ravlo {

struct ViewerState;

// Turns the manager's latest file-query result into g_mapOOCCloud within the render-cache
// budget: marks entries the result no longer lists, revives listed ones and reads the new
// node files. Run by one thread at a time.
class OocDisplaySet {
 public:
  // One pass; does nothing unless a new result is ready and its lock is free. PCD files are
  // read with no lock held; reading stops when a newer result arrives.
  static void applyResult(ViewerState& state, PcManager& manager);
};

}  // namespace ravlo
