#pragma once

#include "ui/slam/waring/WaringInfo.h"

namespace veyrun {

// Receives the latest warnings of a source; each report replaces the group's previous ones.
class WaringListener {
 public:
  virtual ~WaringListener() = default;
  virtual void onUpdated(WaringGroup group, const WaringList& warings) = 0;
};

}  // namespace veyrun
