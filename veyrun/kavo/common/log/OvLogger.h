#pragma once

#include <QString>

namespace kavo {

// The log folder and the choice of each tag's current ring file.
class OvLogger {
 public:
  // The application-support folder the "log" folder lives in; the platform's
  // until set. Thread-safe.
  static void setAppSupportDir(const QString& dir);
  [[nodiscard]] static QString appSupportDir();
};

}  // namespace kavo
