#pragma once

#include <memory>
#include <vector>

#include "utils/BaseEvent.h"
#include "utils/Observable.h"
#include "utils/Receiver.h"

namespace veyrun {

// Delivers posted events to a list of receivers on a later turn of the event loop, one
// event at a time in posting order, each to every receiver before the next. UI thread only.
// The receivers list and its receivers must outlive the bus; pending events die with it.
class EventBus {
 public:
  // `receivers` is read at each delivery, so receivers added later get the later events.
  explicit EventBus(const std::vector<Receiver*>& receivers);
  EventBus(const EventBus&) = delete;
  EventBus& operator=(const EventBus&) = delete;

  // Never calls a receiver directly. A null event is refused with a log line.
  void postEvent(std::shared_ptr<const BaseEvent> event);

 private:
  void deliver(const BaseEvent& event) const;

  const std::vector<Receiver*>& receivers;
  Broadcast<std::shared_ptr<const BaseEvent>> bus;
  Subscription delivery;
};

}  // namespace veyrun
