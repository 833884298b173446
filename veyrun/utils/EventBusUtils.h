#pragma once

#include <memory>
#include <vector>

#include "utils/BaseEvent.h"
#include "utils/EventBus.h"
#include "utils/Receiver.h"

namespace veyrun {

// The app's event bus. Receivers register once, normally from their constructors after
// getInstance(), and stay registered for the whole run; any code may post. UI thread only.
class EventBusUtils {
 public:
  // The single instance, creating it and its bus on the first call.
  static EventBusUtils& getInstance();

  // Queues the event for the registered receivers; dropped while no instance exists yet.
  static void postEvent(std::shared_ptr<const BaseEvent> event);

  // Appends a receiver, which must live for the rest of the run; null is refused.
  static void registerReceiver(Receiver* receiver);
  [[nodiscard]] static const std::vector<Receiver*>& receivers();

  EventBusUtils(const EventBusUtils&) = delete;
  EventBusUtils& operator=(const EventBusUtils&) = delete;

 private:
  EventBusUtils();
  static std::vector<Receiver*>& receiverList();
  static EventBusUtils*& created();

  EventBus bus;
};

}  // namespace veyrun
