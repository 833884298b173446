#pragma once

#include <QString>

namespace veyrun {

// The scanner device log: one record per scanner API result in the ring
// "deviceLog". Never fails its caller; safe from any thread.
class DeviceLog {
 public:
  // Writes "I" (success) or "E", the caller's tag and the message.
  static void write(const QString& tag, const QString& message, bool success);
};

}  // namespace veyrun
