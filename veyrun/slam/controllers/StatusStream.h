#pragma once

#include <functional>
#include <memory>

#include "slam/models/SlamDeviceStatus.h"
#include "utils/Observable.h"

namespace veyrun {

// A device's status stream: keeps its latest value (none is a value too) and hands every
// added value to its listeners at once, in subscription order. UI thread only.
class StatusStream {
 public:
  using Value = std::shared_ptr<const SlamDeviceStatus>;

  void add(Value value) {
    latestValue = std::move(value);
    hasAny = true;
    const auto snapshot = listeners->byId;
    for (const auto& [id, fn] : snapshot) {
      if (listeners->byId.contains(id)) fn(latestValue);
    }
  }
  // None before the first value and after a none.
  [[nodiscard]] const Value& latest() const { return latestValue; }
  [[nodiscard]] bool hasValue() const { return hasAny; }
  // A listener that comes late gets the latest value at once.
  [[nodiscard]] Subscription listen(std::function<void(const Value&)> fn) {
    if (hasAny) fn(latestValue);
    return listeners->add(listeners, std::move(fn));
  }

 private:
  Value latestValue;
  bool hasAny = false;
  std::shared_ptr<detail::Listeners<Value>> listeners =
      std::make_shared<detail::Listeners<Value>>();
};

}  // namespace veyrun
