#pragma once

namespace veyrun {

// Base of every app-wide notice on the event bus; receivers tell the kinds apart with
// dynamic_cast.
class BaseEvent {
 public:
  virtual ~BaseEvent() = default;

 protected:
  BaseEvent() = default;
  BaseEvent(const BaseEvent&) = default;
  BaseEvent& operator=(const BaseEvent&) = default;
};

}  // namespace veyrun
