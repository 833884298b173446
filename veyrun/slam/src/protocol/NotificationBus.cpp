#include "slam/src/protocol/NotificationBus.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace veyrun {

Subscription NotificationBus::listen(std::function<void(const DeviceNotification&)> listener) {
  return listeners->add(listeners, std::move(listener));
}

void NotificationBus::add(DeviceNotification notification) {
  queue->pending.push_back({std::move(notification), listeners->nextId});
  if (queue->posted) return;
  queue->posted = true;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [listeners = std::weak_ptr(listeners), queue = std::weak_ptr(queue)] {
        deliver(listeners, queue);
      },
      Qt::QueuedConnection);
}

void NotificationBus::deliver(const std::weak_ptr<Listeners>& listeners,
                              const std::weak_ptr<Queue>& queue) {
  std::vector<Pending> batch;
  if (const auto alive = queue.lock()) {
    // What a listener adds from here on goes out on a later turn, as with a posted call each.
    alive->posted = false;
    batch.swap(alive->pending);
  }
  for (const Pending& pending : batch) {
    std::uint64_t next = 0;
    for (;;) {
      const auto alive = listeners.lock();
      if (!alive) return;
      // A listener may cancel itself or others, or add new ones, while it runs.
      const auto it = alive->byId.lower_bound(next);
      if (it == alive->byId.end() || it->first >= pending.listenersBefore) break;
      next = it->first + 1;
      const auto listener = it->second;
      listener(pending.notification);
    }
  }
}

}  // namespace veyrun
