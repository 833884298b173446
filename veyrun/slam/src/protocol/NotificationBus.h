#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "slam/src/protocol/DeviceNotification.h"
#include "utils/Observable.h"

namespace veyrun {

// The event bus of one JSON-RPC link. Like Broadcast, every notification added reaches the
// listeners registered at that moment, in order, on a later turn of the event loop and never
// inside the caller of add. The notifications added in one turn (a scanner's burst read from
// one socket read) go out in one posted call instead of one each. UI thread only.
class NotificationBus {
 public:
  [[nodiscard]] Subscription listen(std::function<void(const DeviceNotification&)> listener);
  void add(DeviceNotification notification);

 private:
  struct Pending {
    DeviceNotification notification;
    // Listener ids only grow: those below this one were registered when it was added.
    std::uint64_t listenersBefore;
  };
  using Listeners = detail::Listeners<DeviceNotification>;
  struct Queue {
    std::vector<Pending> pending;
    bool posted = false;
  };

  static void deliver(const std::weak_ptr<Listeners>& listeners, const std::weak_ptr<Queue>& queue);

  std::shared_ptr<Listeners> listeners = std::make_shared<Listeners>();
  std::shared_ptr<Queue> queue = std::make_shared<Queue>();
};

}  // namespace veyrun
