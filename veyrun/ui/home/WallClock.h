#pragma once

#include <QDateTime>

namespace veyrun {

// The local time of day as the preview reads it; tests set their own.
class WallClock {
 public:
  virtual ~WallClock() = default;
  [[nodiscard]] virtual QDateTime now() const = 0;
};

// WallClock on the system clock.
class SystemWallClock final : public WallClock {
 public:
  [[nodiscard]] QDateTime now() const override { return QDateTime::currentDateTime(); }
};

}  // namespace veyrun
