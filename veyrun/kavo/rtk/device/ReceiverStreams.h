#pragma once

#include <functional>

#include "kavo/rtk/core/connection/Connection.h"
#include "kavo/rtk/core/status/RtkStatus.h"
#include "utils/Observable.h"

namespace kavo {

// The current receiver's status and connection state, as the module's services follow them.
class ReceiverStreams {
 public:
  virtual ~ReceiverStreams() = default;
  // One call per status update of the current receiver.
  [[nodiscard]] virtual veyrun::Subscription listenRtkStatus(
      std::function<void(const RtkStatus&)> listener) = 0;
  // The current state first, when one is known, then every change.
  [[nodiscard]] virtual veyrun::Subscription listenState(
      std::function<void(ConnectState)> listener) = 0;
};

}  // namespace kavo
