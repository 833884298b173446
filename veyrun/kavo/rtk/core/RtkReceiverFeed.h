#pragma once

#include <functional>

#include "kavo/rtk/core/GpsState.h"
#include "utils/Observable.h"

namespace veyrun {

// What the odometry warning hears from the RTK receiver: the fix quality of each GNSS status
// (other status parts are not passed on) and each change of the connection. The RTK module
// implements it; the work screens link before that module. UI thread only.
class RtkReceiverFeed {
 public:
  virtual ~RtkReceiverFeed() = default;
  [[nodiscard]] virtual Subscription gnssQualities(std::function<void(kavo::GpsState)> fn) = 0;
  [[nodiscard]] virtual Subscription connectionStates(std::function<void(bool connected)> fn) = 0;
};

}  // namespace veyrun
