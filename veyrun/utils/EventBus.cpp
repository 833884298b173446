#include "utils/EventBus.h"

#include <exception>

#include <QLoggingCategory>

namespace veyrun {

namespace {
Q_LOGGING_CATEGORY(lcEventBus, "veyrun.utils.eventbus")
}  // namespace

EventBus::EventBus(const std::vector<Receiver*>& receivers) : receivers(receivers) {
  delivery = bus.listen([this](const std::shared_ptr<const BaseEvent>& event) { deliver(*event); });
}

void EventBus::postEvent(std::shared_ptr<const BaseEvent> event) {
  if (!event) {
    qCCritical(lcEventBus) << "A null event was posted; dropped";
    return;
  }
  bus.add(std::move(event));
}

void EventBus::deliver(const BaseEvent& event) const {
  // Walk a copy: a receiver registering from inside handleEvent must not invalidate the walk.
  const std::vector<Receiver*> current = receivers;
  for (Receiver* receiver : current) {
    try {
      receiver->handleEvent(event);
    } catch (const std::exception& error) {
      // One failing receiver must not keep the event from the others.
      qCWarning(lcEventBus) << "A receiver failed on an event:" << error.what();
    }
  }
}

}  // namespace veyrun
