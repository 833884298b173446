/*
 * Holds one receiver list and one bus that reads it by reference. The list is a separate static,
 * so receivers can register before the bus exists, while events posted that early are dropped.
 */
#include "utils/EventBusUtils.h"

#include <QLoggingCategory>

namespace veyrun {

namespace {
Q_LOGGING_CATEGORY(lcEventBusUtils, "veyrun.utils.eventbus")
}  // namespace

// receiverList() builds the list before this constructor finishes, so at exit the list is
// destroyed after the bus that refers to it.
EventBusUtils::EventBusUtils() : bus(receiverList()) {}

EventBusUtils& EventBusUtils::getInstance() {
  static EventBusUtils instance;
  // Lets postEvent() find the instance without creating it.
  created() = &instance;
  return instance;
}

void EventBusUtils::postEvent(std::shared_ptr<const BaseEvent> event) {
  if (EventBusUtils* instance = created()) instance->bus.postEvent(std::move(event));
}

void EventBusUtils::registerReceiver(Receiver* receiver) {
  if (!receiver) {
    qCCritical(lcEventBusUtils) << "A null receiver was registered; ignored";
    return;
  }
  receiverList().push_back(receiver);
}

const std::vector<Receiver*>& EventBusUtils::receivers() {
  return receiverList();
}

std::vector<Receiver*>& EventBusUtils::receiverList() {
  static std::vector<Receiver*> list;
  return list;
}

EventBusUtils*& EventBusUtils::created() {
  static EventBusUtils* instance = nullptr;
  return instance;
}

}  // namespace veyrun
