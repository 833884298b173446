#pragma once

#include "utils/BaseEvent.h"

namespace veyrun {

// A long-lived service that takes app-wide events. Receivers ignore the kinds they do not
// handle; anything slow is started here, not awaited.
class Receiver {
 public:
  virtual ~Receiver() = default;
  virtual void handleEvent(const BaseEvent& event) = 0;

 protected:
  Receiver() = default;
  Receiver(const Receiver&) = default;
  Receiver& operator=(const Receiver&) = default;
};

}  // namespace veyrun
